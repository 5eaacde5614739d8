#pragma once
// Where each metric belongs on a page and what it means, in a sentence or two;
// report/README.md has the exact rules.

#include <string>
#include <vector>

namespace frame_report {

// The groups in page order: "Frame rate", "Frame time", ..., "Capture health",
// and "Other figures" for keys none of them claims.
const std::vector<std::string>& metric_group_titles();
// The title of the group a metric key (e.g. "frame_time_ms.p99") belongs to.
const std::string& metric_group_of(const std::string& key);
// The glossary's definition of a metric key; empty for a key it does not know.
std::string metric_definition(const std::string& key);

}  // namespace frame_report
