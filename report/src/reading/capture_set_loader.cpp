#include <fstream>
#include <iterator>

#include "frame_report/capture.h"
#include "other_tool_capture.h"

namespace frame_report {

std::vector<load_result> load_captures(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {load_capture(path)};
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // Only an analyser session holds several runs in one file.
    if (text.compare(start, 1, "{") == 0) return parse_analyser_session(text.substr(start), path);
    return {load_capture(path)};
}

}  // namespace frame_report
