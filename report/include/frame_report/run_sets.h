#pragma once
// Repeated runs of one setting, and whether two settings really differ.
// report/README.md describes the method.

#include <cstddef>
#include <vector>

#include "frame_report/metric_list.h"
#include "frame_report/metrics.h"

namespace frame_report {

// One metric across the runs of a set. Undefined figures are NaN (a run lacks
// the metric, or one run gives no spread).
struct metric_spread {
    metric_entry metric;        // key, label, unit, decimals; value is the mean
    std::vector<double> values;  // one per run, in the order given
    double mean = 0, stddev = 0, min = 0, max = 0;  // stddev: sample (n - 1)
    double ci_low = 0, ci_high = 0;                // 95 % t-interval of the mean
    double median = 0;
    std::vector<std::size_t> outlier_runs;  // 0-based runs further than the threshold from the median
};

// outlier_threshold_pct: a run is flagged when |value - median| > threshold % of |median|.
std::vector<metric_spread> summarise_runs(const std::vector<metrics>& runs, double outlier_threshold_pct);

enum class verdict { b_higher, b_lower, no_clear_difference, no_verdict };
const char* verdict_text(verdict v);  // "B higher", "B lower", "no clear difference", "no verdict"

struct difference_interval {
    double low = 0, high = 0;     // of mean(B) - mean(A)
    double degrees_of_freedom = 0;  // Welch-Satterthwaite; infinite when neither set varies
};
// Welch's t-interval for the difference of the means; needs two or more values on each side.
difference_interval welch_interval(const std::vector<double>& a, const std::vector<double>& b, double confidence);
// The verdict from a difference interval: B higher when it lies above 0, lower below 0.
verdict verdict_from(const difference_interval& interval);

struct metric_difference {
    metric_entry metric;
    double mean_a = 0, mean_b = 0, delta = 0, delta_pct = 0;
    difference_interval interval;  // NaN without a verdict
    verdict result = verdict::no_verdict;
};
std::vector<metric_difference> compare_run_sets(const std::vector<metrics>& a, const std::vector<metrics>& b);

}  // namespace frame_report
