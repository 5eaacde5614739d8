#pragma once
// Whether a candidate set of runs got worse than a baseline set by more than
// is allowed, metric by metric. report/README.md defines the outcomes exactly.

#include <string>
#include <vector>

#include "frame_report/metric_list.h"
#include "frame_report/metrics.h"

namespace frame_report {

// One gated metric and the change towards its worse side that is allowed, in %.
struct gate_limit {
    std::string key;  // as in the JSON, e.g. "fps.average"
    double allowed_pct = 0;
};

// fps.average 3 %, fps.low_1pct_avg 5 %, frame_time_ms.p99 5 %.
std::vector<gate_limit> default_gate_limits();

// Which way a metric gets worse. Counts, durations and shares that are neither
// better nor worse (frames, limiter shares, ...) have no sense and cannot be gated.
enum class metric_sense { higher_is_better, lower_is_better, none };
metric_sense sense_of(const std::string& key);

// "fps.average=3,frame_time_ms.p99=5": keys must be among `known_keys` and have
// a sense; an empty `problem` on success.
std::vector<gate_limit> parse_gate_limits(const std::string& text, const std::vector<std::string>& known_keys,
                                          std::string& problem);
// Every key a capture's metrics have with these options (the time-below keys follow them).
std::vector<std::string> metric_keys(const metric_options& options);

enum class gate_outcome { regressed, improved, pass, inconclusive };
const char* outcome_text(gate_outcome outcome);  // "regressed", "improved", "pass", "inconclusive"

// From the change and its 95 % interval, all in % of the baseline's mean; a NaN
// bound (no interval) is inconclusive.
gate_outcome outcome_of(double change_pct, double low_pct, double high_pct, double allowed_pct, metric_sense sense);

struct gated_metric {
    metric_entry metric;  // key, label, unit, decimals
    double allowed_pct = 0;
    metric_sense sense = metric_sense::none;
    double mean_baseline = 0, mean_candidate = 0;
    double change_pct = 0;                   // (candidate - baseline) / |baseline| * 100
    double change_low_pct = 0, change_high_pct = 0;  // Welch's 95 % interval of that change
    gate_outcome outcome = gate_outcome::inconclusive;
};

// Each limit's metric, in the order of the limits.
std::vector<gated_metric> gate_runs(const std::vector<metrics>& baseline, const std::vector<metrics>& candidate,
                                    const std::vector<gate_limit>& limits);
bool any_regressed(const std::vector<gated_metric>& gated);

}  // namespace frame_report
