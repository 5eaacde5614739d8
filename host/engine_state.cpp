#include "engine_state.h"

extern "C" {
double g_seconds_per_cycle = 1.0 / 3.0e9;
stat_cycle_page g_stat_cycles = {};
rhi_object* g_rhi = nullptr;

double g_stat_smoothing = 0.1;
double g_stat_warn_ms = 16.7;
double g_stat_alert_ms = 33.3;
double g_stat_gpu_clock_scale = 1.0;
uint8_t g_stat_colours[8] = {};
double g_stat_block[448] = {};
char g_stat_line[256] = {};
uint32_t g_stat_lines_drawn = 0;
}
