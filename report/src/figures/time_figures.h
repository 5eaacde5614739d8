#pragma once
// Figures over the capture's time rather than its frame count.

#include <vector>

#include "frame_report/metrics.h"

namespace frame_report {

// 1000 / the frame time reached when the slowest frames, summed from the
// slowest down, first cover `share` of all frame time. `sorted`: the frame
// times in ascending order; `total`: their sum.
double integral_low_fps(const std::vector<double>& sorted, double total, double share);

std::vector<time_below_fps> time_below(const std::vector<double>& intervals, const std::vector<double>& fps_levels);

frame_to_frame successive_differences(const std::vector<double>& intervals);

}  // namespace frame_report
