#pragma once
// A bench pass's set: its runs with their figures, set.json and the summary
// printed at the end. The set's figures are the report's (frame_report's
// `runs`): mean, 95 % interval and outlier runs over the runs that ran their
// full time.
#include <string>
#include <vector>

#include "frame_report/metrics.h"

// A run lies this far from the set's median before it is named an outlier
// (as `frame_report runs` does by default).
constexpr double bench_outlier_pct = 3.0;

struct bench_run {
    int run = 0;                 // 1-based
    std::string file, metadata;  // names in the set folder
    std::string stopped_by;      // as its metadata says: "time", "ctrl_c" or "game_exited"
    bool readable = false;       // its figures could be computed
    frame_report::metrics figures;
    std::vector<std::string> warnings;  // what qualifies its figures: reading it, and its capture health
    bool complete() const { return stopped_by == "time" && readable; }
    // The report finds it unreliable (too much unseen, too many missed
    // frames) or at the recorder's polling limit (FPS only a lower bound).
    bool poor_health() const {
        return !readable || figures.health.unreliable || figures.health.at_polls_limit;
    }
};

// The run's capture and its figures; `folder` ends in a path separator.
bench_run read_bench_run(const std::string& folder, const std::string& file, const std::string& metadata, int run,
                         const std::string& stopped_by);

struct bench_set {
    std::string name, folder;  // the set folder's name, and its path
    std::string exe_name, exe_path;
    int runs_asked = 0;
    double seconds = 0, warmup_s = 0, between_s = 0;
    std::string label, comment;
    std::string ended_by = "done";  // or "ctrl_c", "game_exited"
    std::vector<bench_run> runs;
};

// set.json: "runs" lists the runs that count, each with its files, figures
// and health; "runs_cut_short" those that did not run their full time;
// "metrics" the set's figures over "runs", as `frame_report runs --json`.
std::string set_json(const bench_set& set);

// The lines printed after the pass: average FPS, 1 % low and P99 as mean and
// 95 % interval, outlier runs, runs whose capture health is poor.
std::string set_summary(const bench_set& set);
