#pragma once
// The health of another tool's capture: that tool sees every present, so what
// its file says of them (dropped, never displayed) takes the place of the
// recorder's polling figures.

#include <vector>

#include "frame_report/capture.h"
#include "frame_report/metrics.h"

namespace frame_report {

capture_health assess_present_health(const capture& cap, const std::vector<double>& intervals);

}  // namespace frame_report
