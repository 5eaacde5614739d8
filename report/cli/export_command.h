#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace frame_report {

// "export --format F CAPTURE... OUT": the last path is the file written.
int run_export(const std::string& format, bool preamble, const std::vector<std::string>& paths, std::ostream& out,
               std::ostream& err);

}  // namespace frame_report
