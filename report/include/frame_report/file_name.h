#pragma once

#include <string>

namespace frame_report {

// A path's last part, after the last slash or backslash: titles and labels
// name the file, not where it lies on the machine that made them. Both
// separators count, since captures made on Windows are read here too.
std::string file_name_of(const std::string& path);

}  // namespace frame_report
