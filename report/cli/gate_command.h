#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "frame_report/metrics.h"

namespace frame_report {

struct gate_options {
    std::vector<std::string> baseline, candidate;  // captures or set folders
    std::string max_regression;                    // METRIC=PCT,...; empty: the default limits
    std::string junit, markdown;                   // files to write, when given
    bool json = false;
    metric_options figures;
};

// "gate BASELINE... -- CANDIDATE...": exit 3 when a metric regressed, else 0
// (1 unreadable input or output, 2 bad options).
int run_gate(const gate_options& options, std::ostream& out, std::ostream& err);

}  // namespace frame_report
