#include "frame_report/run_set_outputs.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "number_format.h"
#include "run_set_rows.h"

namespace frame_report {

const char* const single_run_note =
    "No verdict: one run on each side shows nothing of the run-to-run spread. Record each setting three or more "
    "times and use \"frame_report compare A1 A2 A3 -- B1 B2 B3\".\n";

namespace {

using json = nlohmann::ordered_json;

std::string labelled(const metric_entry& e) { return e.unit.empty() ? e.label : e.label + " [" + e.unit + "]"; }

std::string run_list(const std::string& title, const std::vector<run_info>& runs) {
    std::string text = title + ": " + std::to_string(runs.size()) + (runs.size() == 1 ? " run\n" : " runs\n");
    for (std::size_t r = 0; r < runs.size(); ++r) {
        text += "  " + std::to_string(r + 1) + "  " + runs[r].label;
        if (runs[r].label != runs[r].file) text += "  (" + runs[r].file + ")";
        if (!runs[r].figure_warnings.empty())
            text += "  [its figures carry the warnings below: the figures marked * include it]";
        text += "\n";
        for (const std::string& w : runs[r].figure_warnings) text += "       warning: " + w + "\n";
    }
    return text;
}

const char* const marked_note = "* includes runs whose figures carry warnings (listed with the runs above).\n";

bool any_warned(const std::vector<run_info>& runs) {
    for (const run_info& r : runs)
        if (!r.figure_warnings.empty()) return true;
    return false;
}

// A run whose figures carry warnings qualifies the figures over its frames: row i + 1 shows metric i.
template <typename Figure>
table marked_rows(table rows, const std::vector<Figure>& figures, bool warned) {
    if (!warned) return rows;
    for (std::size_t i = 0; i < figures.size() && i + 1 < rows.size(); ++i)
        if (is_frame_figure_key(figures[i].metric.key)) rows[i + 1][0] += " *";
    return rows;
}

std::string run_numbers(const std::vector<std::size_t>& runs) {
    std::string text;
    for (std::size_t r : runs) text += (text.empty() ? "" : " ") + std::to_string(r + 1);
    return text.empty() ? "-" : text;
}

// More decimals than the metric's own, so small spreads do not print as 0.
int spread_decimals(const metric_entry& e) { return e.decimals + 1; }

json number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

json::json_pointer pointer_for(std::string key) {
    std::replace(key.begin(), key.end(), '.', '/');
    return json::json_pointer("/" + key);
}

json runs_array(const std::vector<run_info>& runs) {
    json list = json::array();
    for (const run_info& r : runs)
        list.push_back(
            {{"label", r.label}, {"file", r.file}, {"warnings", r.warnings}, {"figure_warnings", r.figure_warnings}});
    return list;
}

}  // namespace

const char* const set_compare_method_line =
    "Verdict: Welch's t-interval (95 %) of mean(B) - mean(A) over the run-level values; \"B higher\" or \"B lower\" "
    "when the interval excludes 0 and the difference is larger than the data's resolution (0.01 ms for the "
    "recorder's files); settings such as the stutter window get none (report/README.md).\n";

std::string spread_note(double outlier_threshold_pct) {
    return "Spread across runs; SD is the sample standard deviation; an outlier run lies more than " +
           fixed(outlier_threshold_pct, 1) + " % from the set's median.\n";
}

table spread_rows(const std::vector<metric_spread>& spreads) {
    table rows = {{"Metric", "Mean", "SD", "Min", "Max", "95% CI low", "95% CI high", "Outlier runs"}};
    for (const metric_spread& s : spreads) {
        const int d = s.metric.decimals, ds = spread_decimals(s.metric);
        rows.push_back({labelled(s.metric), fixed(s.mean, ds), fixed(s.stddev, ds), fixed(s.min, d), fixed(s.max, d),
                        fixed(s.ci_low, ds), fixed(s.ci_high, ds), run_numbers(s.outlier_runs)});
    }
    return rows;
}

table difference_rows(const std::vector<metric_difference>& differences) {
    table rows = {{"Metric", "Mean A", "Mean B", "Delta", "Delta %", "95% CI low", "95% CI high", "Verdict"}};
    for (const metric_difference& d : differences) {
        const int dec = spread_decimals(d.metric);
        rows.push_back({labelled(d.metric), fixed(d.mean_a, dec), fixed(d.mean_b, dec), fixed(d.delta, dec),
                        fixed(d.delta_pct, 1), fixed(d.interval.low, dec), fixed(d.interval.high, dec),
                        verdict_text(d.result)});
    }
    return rows;
}

std::string runs_table(const std::vector<run_info>& runs, const std::vector<metric_spread>& spreads,
                       double outlier_threshold_pct) {
    const bool warned = any_warned(runs);
    return run_list("Set", runs) + spread_note(outlier_threshold_pct) +
           render(marked_rows(spread_rows(spreads), spreads, warned)) + (warned ? marked_note : "");
}

std::string runs_json(const std::vector<run_info>& runs, const std::vector<metric_spread>& spreads,
                      double outlier_threshold_pct) {
    json values = json::object();
    for (const metric_spread& s : spreads) {
        json outliers = json::array();
        for (std::size_t r : s.outlier_runs) outliers.push_back(r + 1);
        json per_run = json::array();
        for (double v : s.values) per_run.push_back(number(v));
        values[pointer_for(s.metric.key)] = {{"mean", number(s.mean)},     {"stddev", number(s.stddev)},
                                             {"min", number(s.min)},       {"max", number(s.max)},
                                             {"median", number(s.median)}, {"ci95_low", number(s.ci_low)},
                                             {"ci95_high", number(s.ci_high)}, {"outlier_runs", outliers},
                                             {"values", per_run}};
    }
    const json document = {{"runs", runs_array(runs)},
                           {"outlier_threshold_pct", outlier_threshold_pct},
                           {"metrics", values}};
    return document.dump(2) + "\n";
}

std::string set_compare_table(const std::vector<run_info>& a, const std::vector<run_info>& b,
                              const std::vector<metric_difference>& differences) {
    const bool warned = any_warned(a) || any_warned(b);
    return run_list("A", a) + run_list("B", b) + set_compare_method_line +
           render(marked_rows(difference_rows(differences), differences, warned)) + (warned ? marked_note : "");
}

std::string set_compare_json(const std::vector<run_info>& a, const std::vector<run_info>& b,
                             const std::vector<metric_difference>& differences) {
    json values = json::object();
    for (const metric_difference& d : differences)
        values[pointer_for(d.metric.key)] = {{"mean_a", number(d.mean_a)},
                                             {"mean_b", number(d.mean_b)},
                                             {"delta", number(d.delta)},
                                             {"delta_pct", number(d.delta_pct)},
                                             {"ci95_low", number(d.interval.low)},
                                             {"ci95_high", number(d.interval.high)},
                                             {"degrees_of_freedom", number(d.interval.degrees_of_freedom)},
                                             {"verdict", verdict_text(d.result)}};
    const json document = {{"method", "welch_t_interval_95"},
                           {"a", {{"runs", runs_array(a)}}},
                           {"b", {{"runs", runs_array(b)}}},
                           {"comparison", values}};
    return document.dump(2) + "\n";
}

}  // namespace frame_report
