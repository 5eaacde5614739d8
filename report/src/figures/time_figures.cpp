#include "time_figures.h"

#include "exact_sum.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

namespace frame_report {

namespace {

const double undefined = std::numeric_limits<double>::quiet_NaN();

}  // namespace

double integral_low_fps(const std::vector<double>& sorted, double total, double share) {
    if (!(total > 0)) return undefined;
    double sum = 0;
    for (auto v = sorted.rbegin(); v != sorted.rend(); ++v) {  // the slowest first
        sum += *v;
        if (sum >= share * total) return 1000.0 / *v;
    }
    return 1000.0 / sorted.front();
}

std::vector<time_below_fps> time_below(const std::vector<double>& intervals, const std::vector<double>& fps_levels) {
    const double total = std::accumulate(intervals.begin(), intervals.end(), 0.0);
    std::vector<time_below_fps> out;
    for (double fps : fps_levels) {
        const double limit_ms = 1000.0 / fps;
        double slow_ms = 0;
        for (double v : intervals)
            if (v > limit_ms) slow_ms += v;
        out.push_back({fps, slow_ms / 1000.0, total > 0 ? 100.0 * slow_ms / total : undefined});
    }
    return out;
}

frame_to_frame successive_differences(const std::vector<double>& intervals) {
    frame_to_frame f;
    if (intervals.size() < 2) {
        f = {undefined, undefined, undefined, undefined};
        return f;
    }
    double sum = 0;
    std::size_t above4 = 0, above8 = 0, above12 = 0;
    // In whole nanoseconds where the values allow it, so a step of exactly
    // 4.00 ms (16.01 - 12.01) is not "above 4" by a binary rounding.
    const auto ns = whole_nanoseconds(intervals);
    for (std::size_t i = 1; i < intervals.size(); ++i) {
        const double d = std::abs(intervals[i] - intervals[i - 1]);
        sum += d;
        if (ns) {
            const std::int64_t step = std::llabs((*ns)[i] - (*ns)[i - 1]);
            above4 += step > 4000000;
            above8 += step > 8000000;
            above12 += step > 12000000;
        } else {
            above4 += d > 4;
            above8 += d > 8;
            above12 += d > 12;
        }
    }
    const auto pairs = static_cast<double>(intervals.size() - 1);
    f.mean_abs_diff_ms = sum / pairs;
    f.above_4ms_pct = 100.0 * static_cast<double>(above4) / pairs;
    f.above_8ms_pct = 100.0 * static_cast<double>(above8) / pairs;
    f.above_12ms_pct = 100.0 * static_cast<double>(above12) / pairs;
    return f;
}

}  // namespace frame_report
