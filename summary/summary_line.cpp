#include "summary_line.h"

void write_summary_line(FILE* file, bool located, uint32_t count, const double sums[6], const char* error) {
    if (!located) {
        std::fprintf(file, "error %s\n", error);
        return;
    }
    std::fprintf(file, "ok %u", count);
    for (int i = 0; i < 6; ++i) std::fprintf(file, " %.3f", count ? sums[i] / count : 0.0);
    std::fprintf(file, "\n");
}
