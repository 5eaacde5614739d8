#pragma once
// The set pages' plot: each run's average FPS and 1 % low as points with the
// set's mean and 95 % interval, and every run's percentile curve, one colour per set.

#include <string>
#include <vector>

#include "frame_report/capture.h"
#include "frame_report/metrics.h"

namespace frame_report {

struct plotted_set {
    std::string name;
    std::vector<const capture*> captures;  // the runs, in order
    std::vector<const metrics*> values;    // their metrics, in the same order
    std::vector<metric_options> options;   // what each run's metrics were computed with
};

// One SVG with three panels; one or two sets.
std::string set_plot(const std::vector<plotted_set>& sets);

}  // namespace frame_report
