// The counts the stand-in game's engine reports for frame n: reproducible, so
// tests can compute every expected figure.
#pragma once
#include <cstdint>

enum class value_pattern { constant, ramp };

struct frame_counts {
    uint32_t game, game_cp, draw, draw_cp, rhit, gpu;
};

inline frame_counts counts_for_frame(value_pattern pattern, uint64_t n) {
    if (pattern == value_pattern::constant)
        return {12000000, 3000000, 9000000, 2400000, 6000000, 15000000};
    // Each figure walks through its range with a step coprime to it, so
    // consecutive frames never share a game count.
    auto walk = [n](uint32_t base, uint32_t step, uint32_t span) {
        return base + static_cast<uint32_t>((n * step) % span);
    };
    return {walk(9000000, 7919, 6000000),  walk(2000000, 104729, 1000003),
            walk(7000000, 15485863 % 5000011, 5000011), walk(1500000, 3571, 900001),
            walk(4000000, 27449, 3000017), walk(11000000, 65537, 7000003)};
}

// Phases in which one stage fills the frame, or none does and the engine idles
// after its work until the frame cap's deadline.
enum class frame_phase { game_bound, draw_bound, gpu_bound, capped };

// The limiter the report should name for a frame of this phase.
inline const char* phase_limiter(frame_phase p) {
    switch (p) {
        case frame_phase::game_bound: return "game";
        case frame_phase::draw_bound: return "render";
        case frame_phase::gpu_bound: return "gpu";
        case frame_phase::capped: return "waiting";
    }
    return "";
}

// Shares of the frame period for game, game_cp, draw, draw_cp, rhit and gpu;
// the bound stage takes 95 %, a capped frame's largest stage 55 %.
inline frame_counts counts_for_phase(frame_phase p, double period_ms, double seconds_per_cycle) {
    static const double shares[4][6] = {{0.95, 0.20, 0.60, 0.15, 0.30, 0.50},
                                        {0.50, 0.10, 0.95, 0.25, 0.40, 0.60},
                                        {0.40, 0.10, 0.50, 0.15, 0.30, 0.95},
                                        {0.35, 0.10, 0.45, 0.10, 0.20, 0.55}};
    const double cycles_per_ms = 1.0 / (seconds_per_cycle * 1000.0);
    auto cycles = [&](int i) { return static_cast<uint32_t>(shares[static_cast<int>(p)][i] * period_ms * cycles_per_ms); };
    return {cycles(0), cycles(1), cycles(2), cycles(3), cycles(4), cycles(5)};
}
