// For the build whose executable lacks the stat routine: the same line, drawn
// by ordinary compiled code that no signature matches.
#include <cstdio>

#include "engine_state.h"

extern "C" void draw_stat() {
    const double ms = g_seconds_per_cycle * 1000.0;
    std::printf("stat: game %.2f draw %.2f rhit %.2f ms\n", g_stat_cycles.game * ms,
                g_stat_cycles.draw * ms, g_stat_cycles.rhit * ms);
    std::fflush(stdout);
}
