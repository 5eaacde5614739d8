#pragma once
// The rows that the text table and the HTML page both show, so their labels,
// values and units come from one place.

#include <string>

#include "frame_report/metrics.h"
#include "text_columns.h"

namespace frame_report {

// Label, value, unit of each capture-health figure.
table health_rows(const metrics& m);
// Why the polling period shows no value, or empty when it was seen.
std::string polling_period_note(const metrics& m);
// "Metric", "Value", "Unit", then every figure except the health ones.
table metric_rows(const metrics& m);
// "Metric", "A", "B", "Delta", "Delta %", "Unit", then every figure.
table compare_rows(const metrics& a, const metrics& b);

}  // namespace frame_report
