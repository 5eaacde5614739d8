#pragma once
// One self-contained HTML page for a set of runs (`runs --html`) or for the
// comparison of two sets (`compare A... -- B... --html`).

#include <string>
#include <vector>

#include "frame_report/capture.h"
#include "frame_report/metrics.h"
#include "frame_report/run_set_outputs.h"
#include "frame_report/run_sets.h"

namespace frame_report {

// One run as the page shows it; the pointers must outlive the call.
struct page_run {
    const capture* data = nullptr;
    const metrics* values = nullptr;
    run_info info;
    metric_options options{};  // what `values` was computed with (the curves count the same frames)
};

std::string html_runs(const std::vector<page_run>& runs, const std::vector<metric_spread>& spreads,
                      double outlier_threshold_pct);
std::string html_set_compare(const std::vector<page_run>& a, const std::vector<page_run>& b,
                             const std::vector<metric_difference>& differences);

}  // namespace frame_report
