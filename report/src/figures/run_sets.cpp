#include "frame_report/run_sets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "delta.h"
#include "statistics.h"
#include "student_t.h"

namespace frame_report {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double confidence = 0.95;

double sample_variance(const std::vector<double>& values) {
    const double mean = mean_of(values);
    double squares = 0;
    for (double v : values) squares += (v - mean) * (v - mean);
    return squares / static_cast<double>(values.size() - 1);
}

bool all_finite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// values[m][r]: metric m of run r, in the order of list_metrics.
std::vector<metric_entry> per_metric_values(const std::vector<metrics>& runs, std::vector<std::vector<double>>& values) {
    const std::vector<metric_entry> entries = list_metrics(runs.front());
    values.assign(entries.size(), {});
    for (const metrics& run : runs) {
        const std::vector<metric_entry> list = list_metrics(run);
        for (std::size_t m = 0; m < list.size(); ++m) values[m].push_back(list[m].value);
    }
    return entries;
}

}  // namespace

std::vector<metric_spread> summarise_runs(const std::vector<metrics>& runs, double outlier_threshold_pct) {
    std::vector<std::vector<double>> values;
    const std::vector<metric_entry> entries = per_metric_values(runs, values);
    std::vector<metric_spread> spreads;
    for (std::size_t m = 0; m < entries.size(); ++m) {
        metric_spread s;
        s.metric = entries[m];
        s.values = values[m];
        if (!all_finite(s.values)) {
            s.mean = s.stddev = s.min = s.max = s.ci_low = s.ci_high = s.median = nan;
        } else {
            const std::vector<double> sorted = sorted_copy(s.values);
            const std::size_t n = s.values.size();
            s.mean = mean_of(s.values);
            s.min = sorted.front();
            s.max = sorted.back();
            s.median = percentile_sorted(sorted, 50);
            s.stddev = n > 1 ? std::sqrt(sample_variance(s.values)) : nan;
            const double half_width =
                n > 1 ? student_t_quantile(0.5 + confidence / 2, static_cast<double>(n - 1)) * s.stddev /
                            std::sqrt(static_cast<double>(n))
                      : nan;
            s.ci_low = s.mean - half_width;
            s.ci_high = s.mean + half_width;
            for (std::size_t r = 0; r < n; ++r)
                if (std::fabs(s.values[r] - s.median) > outlier_threshold_pct / 100.0 * std::fabs(s.median))
                    s.outlier_runs.push_back(r);
        }
        s.metric.value = s.mean;
        spreads.push_back(std::move(s));
    }
    return spreads;
}

const char* verdict_text(verdict v) {
    switch (v) {
        case verdict::b_higher: return "B higher";
        case verdict::b_lower: return "B lower";
        case verdict::no_clear_difference: return "no clear difference";
        case verdict::no_verdict: break;
    }
    return "no verdict";
}

difference_interval welch_interval(const std::vector<double>& a, const std::vector<double>& b, double level) {
    const double na = static_cast<double>(a.size()), nb = static_cast<double>(b.size());
    const double delta = mean_of(b) - mean_of(a);
    const double share_a = sample_variance(a) / na, share_b = sample_variance(b) / nb;
    const double squared_error = share_a + share_b;
    if (squared_error == 0) return {delta, delta, std::numeric_limits<double>::infinity()};
    const double df =
        squared_error * squared_error / (share_a * share_a / (na - 1) + share_b * share_b / (nb - 1));
    const double half_width = student_t_quantile(0.5 + level / 2, df) * std::sqrt(squared_error);
    return {delta - half_width, delta + half_width, df};
}

verdict verdict_from(const difference_interval& interval) {
    if (interval.low > 0) return verdict::b_higher;
    if (interval.high < 0) return verdict::b_lower;
    return verdict::no_clear_difference;
}

namespace {

// The smallest difference the data can show in this metric: the frame values'
// step for times, the FPS that step makes for rates, none for counts and shares.
double resolution_of(const metric_entry& e, const std::vector<metrics>& a, const std::vector<metrics>& b,
                     double mean_a, double mean_b) {
    double step_ms = 0;
    for (const std::vector<metrics>* set : {&a, &b})
        for (const metrics& run : *set) step_ms = std::max(step_ms, run.resolution_ms);
    if (e.unit == "ms") return step_ms;
    if (e.unit == "fps") {
        // The FPS step that one step of the frame time makes at the faster of the two means.
        const double fastest = std::max(std::fabs(mean_a), std::fabs(mean_b));
        if (!(fastest > 0) || !std::isfinite(fastest)) return 0;
        const double frame_ms = 1000.0 / fastest;
        return frame_ms > step_ms ? fastest - 1000.0 / (frame_ms + step_ms) : fastest;
    }
    return 0;
}

}  // namespace

std::vector<metric_difference> compare_run_sets(const std::vector<metrics>& a, const std::vector<metrics>& b) {
    std::vector<std::vector<double>> values_a, values_b;
    const std::vector<metric_entry> entries = per_metric_values(a, values_a);
    per_metric_values(b, values_b);
    std::vector<metric_difference> differences;
    for (std::size_t m = 0; m < entries.size(); ++m) {
        metric_difference d;
        d.metric = entries[m];
        const bool known = all_finite(values_a[m]) && all_finite(values_b[m]);
        d.mean_a = known ? mean_of(values_a[m]) : nan;
        d.mean_b = known ? mean_of(values_b[m]) : nan;
        d.delta = d.mean_b - d.mean_a;
        d.delta_pct = delta_percent(d.mean_a, d.mean_b);
        d.metric.value = d.delta;
        if (known && a.size() > 1 && b.size() > 1 && !d.metric.setting) {
            d.interval = welch_interval(values_a[m], values_b[m], confidence);
            d.result = verdict_from(d.interval);
            // Within one step of the data's resolution nothing is shown, however small the spread.
            const double step = resolution_of(d.metric, a, b, d.mean_a, d.mean_b);
            if (std::fabs(d.delta) <= step * (1 + 1e-9)) d.result = verdict::no_clear_difference;
        } else {
            d.interval = {nan, nan, nan};
        }
        differences.push_back(d);
    }
    return differences;
}

}  // namespace frame_report
