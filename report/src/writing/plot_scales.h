#pragma once
// Scales of the plot panels: round ticks, the frame-time panel's y cap, the
// FPS scale, the percentile panel's log tail and the histogram's bins.

#include <cstddef>
#include <vector>

namespace frame_report {

// Ticks wanted on a y axis (x axes, twice as wide, take ten).
constexpr double y_ticks_about = 8;

// The smallest 1, 2 or 5 times a power of ten at or above range / about.
double round_step(double range, double about = 5);
// Multiples of round_step(high - low, about) within [low, high].
std::vector<double> round_ticks(double low, double high, double about = 5);

// Where the frame-time panel and the histogram stop showing values one by one.
// reference = min(P99.9, 2 × P99) of the sorted intervals; when the largest
// interval is at most 1.5 × reference nothing is cut and the limit is the
// largest interval itself, otherwise the limit is the reference.
struct display_limit {
    double limit = 0;
    bool cuts_tail = false;
};
display_limit display_limit_of(const std::vector<double>& sorted_intervals);

// The frame-time panel's y maximum: the largest value drawn, or when the
// tail is cut, the first multiple of the y tick step at or above 1.2 × limit,
// so the top edge is a labelled tick; every value above it is drawn there.
double capped_y_max(const display_limit& limit, double largest_drawn);

// Round frame rates whose frame time (1000 / fps) lies in (0, y_max], chosen
// in order of how often testers aim at them and kept only where their label
// stays min_gap_ms away from every label already taken.
std::vector<double> fps_ticks(double y_max, double min_gap_ms);

// The percentile axis: x = −log10(1 − p / 100), so 0, 90, 99, 99.9 … % sit one
// unit apart; capped at log10(n), the one-in-n share below which n intervals
// tell nothing more.
double percentile_axis_x(double p, std::size_t intervals);
double percentile_axis_end(std::size_t intervals);
// Labelled percentiles: 0, 50, 90, 99, 99.9 … up to the axis end.
std::vector<double> percentile_axis_ticks(double axis_end);

// Equal round bins from a multiple of the width at or below the smallest
// interval to the first edge above the display limit; what lies at or above
// that edge goes into one overflow bin.
struct histogram_bins {
    double low = 0, width = 1;
    std::size_t count = 1;
    double high() const { return low + width * static_cast<double>(count); }
};
histogram_bins histogram_bins_for(double smallest, double limit, std::size_t largest_capture_size);

}  // namespace frame_report
