#include "capture_summary.h"

#ifdef FRAME_TIMES_CTL_HAVE_REPORT
#include "frame_report/frame_report.h"

std::string capture_summary(const std::string& csv_path) {
    const frame_report::load_result loaded = frame_report::load_capture(csv_path);
    if (!loaded.ok()) return "no summary: " + loaded.error->to_string() + "\n";
    if (loaded.data.rows.size() < 2) return "no summary: fewer than two frames\n";
    return frame_report::short_summary(frame_report::compute_metrics(loaded.data));
}

#else
// Without the report library: rows, time span and mean frame interval.
#include <cstdio>
#include <fstream>

std::string capture_summary(const std::string& csv_path) {
    std::ifstream in(csv_path, std::ios::binary);
    std::string line;
    std::getline(in, line);  // header
    size_t rows = 0;
    double first_clock = 0, last_clock = 0, interval_sum = 0;
    while (std::getline(in, line)) {
        double clock = 0, frame = 0;
        if (std::sscanf(line.c_str(), "%lf,%lf", &clock, &frame) != 2) continue;
        if (rows == 0) first_clock = clock;
        else interval_sum += frame;
        last_clock = clock;
        ++rows;
    }
    if (rows < 2) return "no summary: fewer than two frames\n";
    char text[160];
    std::snprintf(text, sizeof text, "frames %zu, span %.3f s, mean frame interval %.2f ms\n", rows,
                  last_clock - first_clock, interval_sum / static_cast<double>(rows - 1));
    return text;
}
#endif
