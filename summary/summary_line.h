// The one line of frame_times.txt.
#pragma once
#include <cstdint>
#include <cstdio>

// "ok <count>" and the six averages with three decimals (0.000 when the count
// is 0), or "error <reason>"; "\n" ends it (CR LF in a text-mode file).
void write_summary_line(FILE* file, bool located, uint32_t count, const double sums[6], const char* error);
