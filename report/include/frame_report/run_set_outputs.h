#pragma once
// Tables and JSON for sets of runs and for the comparison of two sets.

#include <string>
#include <vector>

#include "frame_report/run_sets.h"

namespace frame_report {

// One run as shown: its label (the metadata's, else the file name), its file
// and the warnings from loading it.
struct run_info {
    std::string label;
    std::string file;
    std::vector<std::string> warnings;
    std::vector<std::string> figure_warnings{};  // figure_warnings() of its metrics: a run in poor health
};

std::string runs_table(const std::vector<run_info>& runs, const std::vector<metric_spread>& spreads,
                       double outlier_threshold_pct);
std::string runs_json(const std::vector<run_info>& runs, const std::vector<metric_spread>& spreads,
                      double outlier_threshold_pct);

std::string set_compare_table(const std::vector<run_info>& a, const std::vector<run_info>& b,
                              const std::vector<metric_difference>& differences);
std::string set_compare_json(const std::vector<run_info>& a, const std::vector<run_info>& b,
                             const std::vector<metric_difference>& differences);

// The line that single-run comparisons end with.
extern const char* const single_run_note;

}  // namespace frame_report
