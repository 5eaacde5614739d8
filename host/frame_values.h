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
