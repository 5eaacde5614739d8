#include "present_health.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace frame_report {

namespace {

// A tail figure needs at least this many intervals beyond its percentile.
constexpr double fewest_tail_intervals = 10;
// Above this share of presents never displayed, what reached the screen differs from the FPS shown.
constexpr double dropped_warning_pct = 1.0;

std::string percent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", value);
    return text;
}

}  // namespace

capture_health assess_present_health(const capture& cap, const std::vector<double>& intervals) {
    capture_health h;
    h.present_based = true;
    h.polling_period_seen = false;
    h.polling_period_ms = std::nan("");
    h.missed_frames_pct = h.steady_share_pct = std::nan("");
    h.display_column = cap.display_column;
    h.sample_period_ms = cap.sample_period_ms;
    h.dropped_presents = cap.dropped_lines.size();
    h.dropped_presents_pct = cap.display_column.empty() || cap.rows.empty()
                                 ? std::nan("")
                                 : 100.0 * static_cast<double>(h.dropped_presents) / static_cast<double>(cap.rows.size());
    if (!cap.display_column.empty() && h.dropped_presents_pct > dropped_warning_pct)
        h.figure_warnings.push_back(std::to_string(h.dropped_presents) + " of " + std::to_string(cap.rows.size()) +
                             " presents (" + percent(h.dropped_presents_pct) + ") were never displayed (" +
                             cap.display_column + "): the FPS here counts every present, so the screen showed fewer");
    h.warnings = h.figure_warnings;
    const auto tail_warning = [&](const char* figures, double share) {
        const std::size_t n = intervals.size();
        const auto tail = static_cast<std::size_t>(std::floor(static_cast<double>(n) * share));
        return std::string(figures) + " rest on " + std::to_string(tail) + " of " + std::to_string(n) +
               " intervals (fewer than " + std::to_string(static_cast<int>(fewest_tail_intervals)) + ")";
    };
    const double n = static_cast<double>(intervals.size());
    if (n * 0.01 < fewest_tail_intervals)
        h.warnings.push_back(tail_warning("P99, P1 FPS and the 1% lows", 0.01));
    else if (n * 0.001 < fewest_tail_intervals)
        h.warnings.push_back(tail_warning("P99.9, P0.1 FPS and the 0.1% lows", 0.001));
    return h;
}

}  // namespace frame_report
