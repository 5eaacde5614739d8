#include "bench_set.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "frame_report/frame_report.h"

namespace {

using json = nlohmann::ordered_json;

// The figures the summary shows and each run carries in set.json.
struct headline {
    const char* key;
    const char* label;
};
const headline headlines[] = {{"fps.average", "average FPS"},
                              {"fps.low_1pct_avg", "1 % low FPS"},
                              {"frame_time_ms.p99", "P99 frame time ms"}};

std::vector<const bench_run*> counted_runs(const bench_set& set) {
    std::vector<const bench_run*> counted;
    for (const bench_run& run : set.runs)
        if (run.complete()) counted.push_back(&run);
    return counted;
}

std::vector<frame_report::metric_spread> spreads_of(const std::vector<const bench_run*>& runs) {
    std::vector<frame_report::metrics> figures;
    for (const bench_run* run : runs) figures.push_back(run->figures);
    return frame_report::summarise_runs(figures, bench_outlier_pct);
}

json number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

double metric_value(const frame_report::metrics& m, const std::string& key) {
    for (const frame_report::metric_entry& e : frame_report::list_metrics(m))
        if (e.key == key) return e.value;
    return NAN;
}

json run_json(const bench_run& run) {
    json figures = json::object();
    if (run.readable) {
        figures["frames"] = run.figures.frames;
        figures["duration_s"] = number(run.figures.duration_s);
        for (const headline& h : headlines) figures[h.key] = number(metric_value(run.figures, h.key));
    }
    return {{"run", run.run},
            {"file", run.file},
            {"metadata", run.metadata},
            {"stopped_by", run.stopped_by},
            {"figures", figures},
            {"health", run.poor_health() ? "poor" : "good"},
            {"warnings", run.warnings}};
}

std::string fixed(double value, int decimals) {
    if (!std::isfinite(value)) return "n/a";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The line that makes a run's health poor.
std::string why_poor(const bench_run& run) {
    for (const std::string& w : run.warnings)
        if (w.rfind("unreliable capture", 0) == 0) return w;
    for (const std::string& w : run.warnings)
        if (w.find("recorder polls") != std::string::npos) return w;
    return run.warnings.empty() ? "no figures" : run.warnings.front();
}

}  // namespace

bench_run read_bench_run(const std::string& folder, const std::string& file, const std::string& metadata, int run,
                         const std::string& stopped_by) {
    bench_run r;
    r.run = run;
    r.file = file;
    r.metadata = metadata;
    r.stopped_by = stopped_by;
    // The path is UTF-8 (a label in any language names the folder); a narrow ifstream would read it as ANSI.
    std::ifstream in(std::filesystem::u8path(folder + file), std::ios::binary);
    const frame_report::load_result loaded =
        in ? frame_report::parse_capture(in, folder + file) : frame_report::load_capture(folder + file);
    if (!loaded.ok()) {
        r.warnings.push_back(loaded.error->to_string());
        return r;
    }
    if (loaded.data.rows.size() < 2) {
        r.warnings.push_back(file + ": fewer than two frames, no figures");
        return r;
    }
    r.readable = true;
    r.figures = frame_report::compute_metrics(loaded.data);
    r.warnings = loaded.data.warnings;
    const std::vector<std::string> qualifying = frame_report::figure_warnings(r.figures);
    r.warnings.insert(r.warnings.end(), qualifying.begin(), qualifying.end());
    return r;
}

std::string set_json(const bench_set& set) {
    const std::vector<const bench_run*> counted = counted_runs(set);
    std::vector<frame_report::run_info> infos;
    for (const bench_run* run : counted) infos.push_back({"run " + std::to_string(run->run), run->file, run->warnings});
    // The set's figures exactly as the report writes them for a set of runs.
    const json figures = json::parse(frame_report::runs_json(infos, spreads_of(counted), bench_outlier_pct));
    json runs = json::array(), cut_short = json::array();
    for (const bench_run& run : set.runs) (run.complete() ? runs : cut_short).push_back(run_json(run));
    const json document = {
        {"format", 1},
        {"set", set.name},
        {"game", {{"exe_name", set.exe_name}, {"exe_path", set.exe_path}}},
        {"pass",
         {{"runs", set.runs_asked},
          {"seconds", set.seconds},
          {"warmup_s", set.warmup_s},
          {"between_s", set.between_s},
          {"label", set.label},
          {"comment", set.comment},
          {"ended_by", set.ended_by}}},
        {"runs", runs},
        {"runs_cut_short", cut_short},
        {"outlier_threshold_pct", bench_outlier_pct},
        {"metrics", figures.at("metrics")},
    };
    return document.dump(2) + "\n";
}

std::string set_summary(const bench_set& set) {
    const std::vector<const bench_run*> counted = counted_runs(set);
    std::string text = "set: " + set.folder + "\nruns counted: " + std::to_string(counted.size()) + " of " +
                       std::to_string(set.runs_asked) + " (" + fixed(set.seconds, 1) + " s each)\n";
    if (counted.empty()) return text;
    const std::vector<frame_report::metric_spread> spreads = spreads_of(counted);
    std::string outliers;
    for (const headline& h : headlines)
        for (const frame_report::metric_spread& s : spreads) {
            if (s.metric.key != h.key) continue;
            char line[200];
            std::snprintf(line, sizeof line, "  %-18s mean %s, 95 %% interval %s .. %s\n", h.label,
                          fixed(s.mean, 2).c_str(), fixed(s.ci_low, 2).c_str(), fixed(s.ci_high, 2).c_str());
            text += line;
            for (std::size_t r : s.outlier_runs)
                outliers += (outliers.empty() ? "" : ", ") + std::string("run ") + std::to_string(counted[r]->run) +
                            " (" + h.label + " " + fixed(s.values[r], 2) + ", median " + fixed(s.median, 2) + ")";
        }
    if (counted.size() < 2) text += "  (one run shows nothing of the run-to-run spread: no interval)\n";
    text += "outlier runs (more than " + fixed(bench_outlier_pct, 0) + " % from the median): " +
            (outliers.empty() ? "none" : outliers) + "\n";
    std::string poor;
    for (const bench_run& run : set.runs)
        if (run.poor_health()) poor += "  run " + std::to_string(run.run) + ": " + why_poor(run) + "\n";
    text += poor.empty() ? "poor capture health: none\n" : "poor capture health:\n" + poor;
    for (const bench_run& run : set.runs)
        if (!run.complete())
            text += "run " + std::to_string(run.run) +
                    (run.readable ? " did not run its full time (" + run.stopped_by + ")" : " has no figures") +
                    ": kept, left out of the set's figures\n";
    return text;
}
