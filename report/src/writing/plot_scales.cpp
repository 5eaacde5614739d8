#include "plot_scales.h"

#include <algorithm>
#include <cmath>

#include "statistics.h"

namespace frame_report {

namespace {

// The 1, 2 or 5 times a power of ten closest to value on a log scale.
double nearest_round(double value) {
    const double magnitude = std::pow(10.0, std::floor(std::log10(value)));
    double best = magnitude;
    for (double m : {2.0, 5.0, 10.0})
        if (std::abs(std::log(m * magnitude / value)) < std::abs(std::log(best / value))) best = m * magnitude;
    return best;
}

}  // namespace

double round_step(double range, double about) {
    const double rough = range / about;
    if (!(rough > 0) || !std::isfinite(rough)) return 1.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * magnitude >= rough * (1 - 1e-12)) return m * magnitude;
    return 10.0 * magnitude;
}

std::vector<double> round_ticks(double low, double high, double about) {
    if (!(high > low)) return {low};
    const double step = round_step(high - low, about);
    std::vector<double> ticks;
    for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; k += 1) ticks.push_back(k * step);
    return ticks;
}

display_limit display_limit_of(const std::vector<double>& sorted_intervals) {
    if (sorted_intervals.empty()) return {};
    const double largest = sorted_intervals.back();
    const double reference =
        std::min(percentile_sorted(sorted_intervals, 99.9), 2.0 * percentile_sorted(sorted_intervals, 99));
    if (largest <= 1.5 * reference) return {largest, false};
    return {reference, true};
}

double capped_y_max(const display_limit& limit, double largest_drawn) {
    if (!limit.cuts_tail || !(limit.limit > 0)) return largest_drawn;
    const double target = 1.2 * limit.limit;
    const double step = round_step(target, y_ticks_about);
    return std::min(largest_drawn, std::ceil(target / step - 1e-9) * step);
}

std::vector<double> fps_ticks(double y_max, double min_gap_ms) {
    // Common caps and refresh rates first, then rates that fill the gaps.
    static const double by_preference[] = {60, 30, 120, 144, 240, 20, 90, 15, 10, 360, 500, 1000, 75, 165, 45, 5, 2, 1};
    std::vector<double> taken;
    for (double fps : by_preference) {
        const double ms = 1000.0 / fps;
        if (ms > y_max) continue;
        const bool crowded = std::any_of(taken.begin(), taken.end(),
                                         [&](double other) { return std::abs(1000.0 / other - ms) < min_gap_ms; });
        if (!crowded && ms >= min_gap_ms / 2) taken.push_back(fps);
    }
    std::sort(taken.begin(), taken.end());
    return taken;
}

double percentile_axis_end(std::size_t intervals) {
    return std::log10(static_cast<double>(std::max<std::size_t>(intervals, 2)));
}

double percentile_axis_x(double p, std::size_t intervals) {
    const double end = percentile_axis_end(intervals);
    const double tail = 1.0 - p / 100.0;
    return tail <= 0 ? end : std::min(end, -std::log10(tail));
}

std::vector<double> percentile_axis_ticks(double axis_end) {
    std::vector<double> ticks{0, 50};
    for (double decade = 1; decade <= axis_end + 1e-9; decade += 1) ticks.push_back(100.0 * (1.0 - std::pow(10.0, -decade)));
    return ticks;
}

histogram_bins histogram_bins_for(double smallest, double limit, std::size_t largest_capture_size) {
    const double target =
        std::clamp(std::ceil(2.0 * std::sqrt(static_cast<double>(largest_capture_size))), 10.0, 60.0);
    double range = limit - smallest;
    if (!(range > 0)) range = std::max(std::abs(limit), 1.0);  // all equal: a few bins around the value
    histogram_bins bins;
    bins.width = nearest_round(range / target);
    bins.low = std::floor(smallest / bins.width + 1e-9) * bins.width;
    // The last regular bin holds the limit itself: its upper edge lies above it.
    bins.count = static_cast<std::size_t>(std::floor((limit - bins.low) / bins.width + 1e-9)) + 1;
    return bins;
}

}  // namespace frame_report
