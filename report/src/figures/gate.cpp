#include "frame_report/gate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "frame_report/run_sets.h"

namespace frame_report {

namespace {

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::vector<gate_limit> default_gate_limits() {
    return {{"fps.average", 3}, {"fps.low_1pct_avg", 5}, {"frame_time_ms.p99", 5}};
}

metric_sense sense_of(const std::string& key) {
    if (starts_with(key, "fps.") || key == "health.steady_share_pct") return metric_sense::higher_is_better;
    if (starts_with(key, "frame_time_ms.") || starts_with(key, "components_ms.") ||
        starts_with(key, "time_below_fps.") || starts_with(key, "frame_to_frame.") || key == "stutter.count" ||
        key == "stutter.time_share_pct" || starts_with(key, "health.missed_frames_"))
        return metric_sense::lower_is_better;
    return metric_sense::none;
}

std::vector<std::string> metric_keys(const metric_options& options) {
    metrics shape;
    for (double fps : options.below_fps) shape.time_below.push_back({fps, 0, 0});
    std::vector<std::string> keys;
    for (const metric_entry& e : list_metrics(shape)) keys.push_back(e.key);
    return keys;
}

std::vector<gate_limit> parse_gate_limits(const std::string& text, const std::vector<std::string>& known_keys,
                                          std::string& problem) {
    problem.clear();
    std::vector<gate_limit> limits;
    std::istringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        const std::size_t equals = item.find('=');
        const std::string key = item.substr(0, equals);
        if (equals == std::string::npos || key.empty()) {
            problem = "--max-regression wants METRIC=PCT items separated by commas, got \"" + item + "\"";
            return {};
        }
        if (std::find(known_keys.begin(), known_keys.end(), key) == known_keys.end()) {
            problem = "--max-regression: unknown metric \"" + key + "\" (keys as in the JSON, e.g. fps.average)";
            return {};
        }
        if (sense_of(key) == metric_sense::none) {
            problem = "--max-regression: \"" + key + "\" is neither better nor worse when it grows; it cannot be gated";
            return {};
        }
        const std::string number = item.substr(equals + 1);
        char* end = nullptr;
        const double pct = std::strtod(number.c_str(), &end);
        if (number.empty() || *end != '\0' || !std::isfinite(pct) || pct < 0) {
            problem = "--max-regression: \"" + key + "\" wants a percentage of 0 or more, got \"" + number + "\"";
            return {};
        }
        if (std::any_of(limits.begin(), limits.end(), [&](const gate_limit& l) { return l.key == key; })) {
            problem = "--max-regression: \"" + key + "\" given twice";
            return {};
        }
        limits.push_back({key, pct});
    }
    if (limits.empty()) problem = "--max-regression wants at least one METRIC=PCT";
    return limits;
}

const char* outcome_text(gate_outcome outcome) {
    switch (outcome) {
        case gate_outcome::regressed: return "regressed";
        case gate_outcome::improved: return "improved";
        case gate_outcome::pass: return "pass";
        case gate_outcome::inconclusive: break;
    }
    return "inconclusive";
}

gate_outcome outcome_of(double change_pct, double low_pct, double high_pct, double allowed_pct, metric_sense sense) {
    if (!std::isfinite(change_pct) || !std::isfinite(low_pct) || !std::isfinite(high_pct))
        return gate_outcome::inconclusive;
    // The change towards the worse side, and its interval in that direction.
    const double sign = sense == metric_sense::higher_is_better ? -1.0 : 1.0;
    const double worse = sign * change_pct;
    const double worse_low = std::min(sign * low_pct, sign * high_pct);
    const double worse_high = std::max(sign * low_pct, sign * high_pct);
    if (worse_low > 0 && worse > allowed_pct) return gate_outcome::regressed;
    if (worse_high < 0) return gate_outcome::improved;
    if (worse_high <= allowed_pct) return gate_outcome::pass;
    return gate_outcome::inconclusive;
}

std::vector<gated_metric> gate_runs(const std::vector<metrics>& baseline, const std::vector<metrics>& candidate,
                                    const std::vector<gate_limit>& limits) {
    const std::vector<metric_difference> differences = compare_run_sets(baseline, candidate);
    std::vector<gated_metric> gated;
    for (const gate_limit& limit : limits) {
        const auto d = std::find_if(differences.begin(), differences.end(),
                                    [&](const metric_difference& m) { return m.metric.key == limit.key; });
        if (d == differences.end()) continue;  // keys are checked when the limits are parsed
        gated_metric g;
        g.metric = d->metric;
        g.allowed_pct = limit.allowed_pct;
        g.sense = sense_of(limit.key);
        g.mean_baseline = d->mean_a;
        g.mean_candidate = d->mean_b;
        g.change_pct = d->delta_pct;
        // The interval of the difference of the means, scaled as the change is.
        const double scale = g.mean_baseline != 0 ? 100.0 / std::fabs(g.mean_baseline)
                                                  : std::numeric_limits<double>::quiet_NaN();
        g.change_low_pct = d->interval.low * scale;
        g.change_high_pct = d->interval.high * scale;
        g.outcome = outcome_of(g.change_pct, g.change_low_pct, g.change_high_pct, g.allowed_pct, g.sense);
        gated.push_back(g);
    }
    return gated;
}

bool any_regressed(const std::vector<gated_metric>& gated) {
    return std::any_of(gated.begin(), gated.end(),
                       [](const gated_metric& g) { return g.outcome == gate_outcome::regressed; });
}

}  // namespace frame_report
