// The stand-in game's engine globals: what its stat routine reads and what an
// injected tool finds through that routine's code.
#pragma once
#include <cstdint>

// The five cycle counts live alone on one page so that tests can make exactly
// that page unreadable.
struct alignas(4096) stat_cycle_page {
    uint32_t game;
    uint32_t game_cp;
    uint32_t draw;
    uint32_t draw_cp;
    uint32_t rhit;
};

struct rhi_object {
    void* const* vtable;
};

extern "C" {
extern double g_seconds_per_cycle;
extern stat_cycle_page g_stat_cycles;
extern rhi_object* g_rhi;

extern double g_stat_smoothing;
extern double g_stat_warn_ms;
extern double g_stat_alert_ms;
extern double g_stat_gpu_clock_scale;
extern uint8_t g_stat_colours[8];
extern double g_stat_block[448];
extern char g_stat_line[256];
extern uint32_t g_stat_lines_drawn;

// The stat routine, in assembly.
void draw_stat();
}
