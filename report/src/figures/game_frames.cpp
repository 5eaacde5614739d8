#include "game_frames.h"

#include <cmath>
#include <cstdint>

namespace frame_report {

std::vector<double> game_frames(const std::vector<double>& intervals, const std::vector<std::size_t>& frames_per_interval) {
    // intervals: the lengths to divide
    std::vector<double> frames;
    frames.reserve(intervals.size());
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        const std::size_t k = frames_per_interval[i];
        if (k <= 1) {
            frames.push_back(intervals[i]);
            continue;
        }
        const double ns = intervals[i] * 1e6;
        if (std::abs(ns - std::nearbyint(ns)) > 1e-3 || ns < 0) {
            frames.insert(frames.end(), k, intervals[i] / static_cast<double>(k));
            continue;
        }
        const auto whole = static_cast<std::int64_t>(std::nearbyint(ns));
        const std::int64_t part = whole / static_cast<std::int64_t>(k);
        const std::int64_t longer = whole % static_cast<std::int64_t>(k);
        for (std::int64_t j = 0; j < static_cast<std::int64_t>(k); ++j)
            frames.push_back(static_cast<double>(part + (j < longer ? 1 : 0)) / 1e6);
    }
    return frames;
}

}  // namespace frame_report
