#pragma once

#include <string>
#include <vector>

namespace frame_report {

using table = std::vector<std::vector<std::string>>;

// Columns padded to their widest cell: the first and last left-aligned (label,
// unit), the numbers between them right-aligned.
std::string render(const table& rows);

}  // namespace frame_report
