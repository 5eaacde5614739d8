#include "frame_report/gate_outputs.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "number_format.h"
#include "text_columns.h"
#include "xml_escape.h"

namespace frame_report {

namespace {

using json = nlohmann::ordered_json;

constexpr int regressed_exit_code = 3;

const char* const method_line =
    "Gate: per metric the change of the candidate's mean from the baseline's, in % of the baseline's, with Welch's "
    "95 % interval over the run-level values (report/README.md).\n";

int mean_decimals(const gated_metric& g) { return g.metric.decimals + 1; }

std::string with_unit(const std::string& value, const gated_metric& g) {
    return g.metric.unit.empty() || value == "n/a" ? value : value + " " + g.metric.unit;
}

// The change at the limit, signed towards the metric's worse side.
double worst_allowed_pct(const gated_metric& g) {
    return g.sense == metric_sense::higher_is_better ? -g.allowed_pct : g.allowed_pct;
}

std::string signed_pct(double value) {
    const std::string text = fixed(value, 2);
    return value > 0 && text != "0.00" ? "+" + text : text;
}

// One line with every figure of a gated metric.
std::string figures_line(const gated_metric& g) {
    const int d = mean_decimals(g);
    return g.metric.key + " " + outcome_text(g.outcome) + ": baseline " + with_unit(fixed(g.mean_baseline, d), g) +
           ", candidate " + with_unit(fixed(g.mean_candidate, d), g) + ", change " + signed_pct(g.change_pct) +
           " % (95 % interval " + signed_pct(g.change_low_pct) + " to " + signed_pct(g.change_high_pct) +
           " %), worst allowed " + signed_pct(worst_allowed_pct(g)) + " %";
}

std::string outcome_note(const gated_metric& g) {
    switch (g.outcome) {
        case gate_outcome::regressed: return "worse than allowed, and the whole interval lies on the worse side";
        case gate_outcome::improved: return "the whole interval lies on the better side";
        case gate_outcome::pass: return "the interval stays within what is allowed";
        case gate_outcome::inconclusive: break;
    }
    if (!std::isfinite(g.change_low_pct)) return "no interval (each side needs two or more runs with this metric)";
    return "the interval reaches past what is allowed but shows no regression: more runs needed";
}

std::string run_list(const std::string& title, const std::vector<run_info>& runs) {
    std::string text = title + ": " + std::to_string(runs.size()) + (runs.size() == 1 ? " run\n" : " runs\n");
    for (std::size_t r = 0; r < runs.size(); ++r) {
        text += "  " + std::to_string(r + 1) + "  " + runs[r].label;
        if (runs[r].label != runs[r].file) text += "  (" + runs[r].file + ")";
        text += "\n";
    }
    return text;
}

std::string regressed_keys(const gate_result& result) {
    std::string keys;
    for (const gated_metric& g : result.metrics)
        if (g.outcome == gate_outcome::regressed) keys += (keys.empty() ? "" : ", ") + g.metric.key;
    return keys;
}

std::string result_line(const gate_result& result) {
    if (gate_exit_code(result) != 0) return "Result: regressed (" + regressed_keys(result) + "); exit 3\n";
    std::size_t inconclusive = 0;
    for (const gated_metric& g : result.metrics) inconclusive += g.outcome == gate_outcome::inconclusive;
    if (inconclusive == 0) return "Result: no metric regressed\n";
    return "Result: no metric regressed; " + std::to_string(inconclusive) +
           " inconclusive (more runs would tell)\n";
}

json number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

json runs_array(const std::vector<run_info>& runs) {
    json list = json::array();
    for (const run_info& r : runs) list.push_back({{"label", r.label}, {"file", r.file}, {"warnings", r.warnings}});
    return list;
}

std::string markdown_cell(std::string text) {
    for (std::size_t at = 0; (at = text.find('|', at)) != std::string::npos; at += 2) text.replace(at, 1, "\\|");
    return text;
}

}  // namespace

int gate_exit_code(const gate_result& result) { return any_regressed(result.metrics) ? regressed_exit_code : 0; }

std::string gate_table(const gate_result& result) {
    table rows = {{"Metric", "Baseline", "Candidate", "Change %", "95% CI low %", "95% CI high %", "Worst allowed %",
                   "Outcome"}};
    for (const gated_metric& g : result.metrics)
        rows.push_back({g.metric.key + (g.metric.unit.empty() ? "" : " [" + g.metric.unit + "]"),
                        fixed(g.mean_baseline, mean_decimals(g)), fixed(g.mean_candidate, mean_decimals(g)),
                        signed_pct(g.change_pct), signed_pct(g.change_low_pct), signed_pct(g.change_high_pct),
                        signed_pct(worst_allowed_pct(g)), outcome_text(g.outcome)});
    std::string text = run_list("Baseline", result.baseline) + run_list("Candidate", result.candidate);
    for (const std::string& w : result.warnings) text += "warning: " + w + "\n";
    return text + method_line + render(rows) + result_line(result);
}

std::string gate_json(const gate_result& result) {
    json gated = json::array();
    for (const gated_metric& g : result.metrics)
        gated.push_back({{"key", g.metric.key},
                         {"label", g.metric.label},
                         {"unit", g.metric.unit},
                         {"better", g.sense == metric_sense::higher_is_better ? "higher" : "lower"},
                         {"allowed_regression_pct", g.allowed_pct},
                         {"mean_baseline", number(g.mean_baseline)},
                         {"mean_candidate", number(g.mean_candidate)},
                         {"change_pct", number(g.change_pct)},
                         {"change_pct_ci95_low", number(g.change_low_pct)},
                         {"change_pct_ci95_high", number(g.change_high_pct)},
                         {"outcome", outcome_text(g.outcome)}});
    const json document = {{"method", "welch_t_interval_95"},
                           {"baseline", {{"runs", runs_array(result.baseline)}}},
                           {"candidate", {{"runs", runs_array(result.candidate)}}},
                           {"warnings", result.warnings},
                           {"metrics", gated},
                           {"regressed", any_regressed(result.metrics)},
                           {"exit_code", gate_exit_code(result)}};
    return document.dump(2) + "\n";
}

std::string gate_junit(const gate_result& result) {
    std::size_t failures = 0, skipped = 0;
    for (const gated_metric& g : result.metrics) {
        failures += g.outcome == gate_outcome::regressed;
        skipped += g.outcome == gate_outcome::inconclusive;
    }
    const std::string counts = " tests=\"" + std::to_string(result.metrics.size()) + "\" failures=\"" +
                               std::to_string(failures) + "\" errors=\"0\" skipped=\"" + std::to_string(skipped) + "\"";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"frame_report gate\"" + counts +
                      ">\n<testsuite name=\"frame_report gate\"" + counts + " time=\"0\">\n";
    for (const gated_metric& g : result.metrics) {
        const std::string message = escape_xml(figures_line(g) + "; " + outcome_note(g));
        xml += "  <testcase classname=\"frame_report.gate\" name=\"" + escape_xml(g.metric.key) + "\" time=\"0\"";
        if (g.outcome == gate_outcome::regressed)
            xml += ">\n    <failure type=\"regressed\" message=\"" + message + "\">" + message +
                   "</failure>\n  </testcase>\n";
        else if (g.outcome == gate_outcome::inconclusive)
            xml += ">\n    <skipped message=\"" + message + "\"/>\n  </testcase>\n";
        else
            xml += ">\n    <system-out>" + message + "</system-out>\n  </testcase>\n";
    }
    std::string out = run_list("Baseline", result.baseline) + run_list("Candidate", result.candidate);
    for (const std::string& w : result.warnings) out += "warning: " + w + "\n";
    return xml + "  <system-out>" + escape_xml(out) + "</system-out>\n</testsuite>\n</testsuites>\n";
}

std::string gate_markdown(const gate_result& result) {
    std::string md = "**frame_report gate: " +
                     std::string(gate_exit_code(result) != 0 ? "regressed" : "no metric regressed") + "** (" +
                     std::to_string(result.baseline.size()) + " baseline runs, " +
                     std::to_string(result.candidate.size()) +
                     " candidate runs; change of the mean with Welch's 95 % interval)\n\n"
                     "| Metric | Baseline | Candidate | Change | 95 % interval | Worst allowed | Outcome |\n"
                     "| --- | ---: | ---: | ---: | :---: | ---: | --- |\n";
    for (const gated_metric& g : result.metrics) {
        const int d = mean_decimals(g);
        const std::string outcome = outcome_text(g.outcome);
        md += "| " + markdown_cell(g.metric.label) + " (`" + g.metric.key + "`) | " +
              with_unit(fixed(g.mean_baseline, d), g) + " | " + with_unit(fixed(g.mean_candidate, d), g) + " | " +
              signed_pct(g.change_pct) + " % | " + signed_pct(g.change_low_pct) + " to " +
              signed_pct(g.change_high_pct) + " % | " + signed_pct(worst_allowed_pct(g)) + " % | " +
              (g.outcome == gate_outcome::regressed ? "**" + outcome + "**" : outcome) + " |\n";
    }
    for (const std::string& w : result.warnings) md += "\n> warning: " + markdown_cell(w) + "\n";
    return md;
}

}  // namespace frame_report
