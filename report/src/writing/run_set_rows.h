#pragma once
// The rows of the set tables, shared by the text and the set pages.

#include <string>
#include <vector>

#include "frame_report/run_sets.h"
#include "text_columns.h"

namespace frame_report {

extern const char* const set_compare_method_line;
std::string spread_note(double outlier_threshold_pct);
// "Metric", "Mean", "SD", "Min", "Max", "95% CI low", "95% CI high", "Outlier runs"
table spread_rows(const std::vector<metric_spread>& spreads);
// "Metric", "Mean A", "Mean B", "Delta", "Delta %", "95% CI low", "95% CI high", "Verdict"
table difference_rows(const std::vector<metric_difference>& differences);

}  // namespace frame_report
