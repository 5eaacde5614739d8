#pragma once
// The gate's outcomes as a table, JSON, a JUnit file and a Markdown table.

#include <string>
#include <vector>

#include "frame_report/gate.h"
#include "frame_report/run_set_outputs.h"

namespace frame_report {

// What every output of one gate shows.
struct gate_result {
    std::vector<run_info> baseline, candidate;
    std::vector<gated_metric> metrics;
    std::vector<std::string> warnings;  // runs of different games or DLL builds mixed, ...
};

// 3 when a metric regressed, else 0.
int gate_exit_code(const gate_result& result);

std::string gate_table(const gate_result& result);
std::string gate_json(const gate_result& result);
// One test suite, a test case per gated metric: a failure for each regressed
// one, skipped for each inconclusive one.
std::string gate_junit(const gate_result& result);
// One table for a merge request's comment.
std::string gate_markdown(const gate_result& result);

}  // namespace frame_report
