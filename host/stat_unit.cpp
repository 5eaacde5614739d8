// C side of the stat routine: text formatting and output. The assembly routine
// calls these with the figures it has converted.
#include <cstdint>
#include <cstdio>

#include "engine_state.h"

namespace {
const char* const colour_marks[] = {" ", "!", "#"};  // below warn, above warn, above alert

const char* mark(uint8_t colour) { return colour_marks[colour < 3 ? colour : 2]; }
}  // namespace

extern "C" {

void stat_unit_format_cpu(char* line, const double* ms, const uint8_t* colours,
                          const double* shares, uint32_t history_slot) {
    std::snprintf(line, sizeof g_stat_line,
                  "game %7.2f%s game_cp %7.2f%s draw %7.2f%s draw_cp %7.2f%s rhit %7.2f%s"
                  " (cp %3.0f%%/%3.0f%%, h%02u)",
                  ms[0], mark(colours[0]), ms[1], mark(colours[1]), ms[2], mark(colours[2]),
                  ms[3], mark(colours[3]), ms[4], mark(colours[4]),
                  shares[0] * 100.0, shares[11] * 100.0, history_slot);
}

double stat_unit_smoothed_peak(const double* block, int count) {
    double peak = 0.0;
    for (int i = 0; i < count; ++i)
        if (block[i] > peak) peak = block[i];
    return peak;
}

void stat_unit_print(const double* ms, const uint8_t* colours, double smoothed_peak,
                     double slowest_thread) {
    (void)colours;
    std::printf("stat #%u: %s gpu %7.2f ms | slowest thread %.2f ms, smoothed peak %.2f ms\n",
                g_stat_lines_drawn, g_stat_line, ms[5], slowest_thread, smoothed_peak);
    std::fflush(stdout);
}
}
