#include <filesystem>
#include <fstream>
#include <iterator>

#include "frame_report/capture.h"
#include "other_tool_capture.h"

namespace frame_report {

namespace {

// A list of one, moved in: a braced list would copy every row.
std::vector<load_result> one(load_result result) {
    std::vector<load_result> list;
    list.push_back(std::move(result));
    return list;
}

}  // namespace

std::vector<load_result> load_captures(const std::string& path, const read_options& choice) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return one(load_capture(path));
    std::ifstream file(path, std::ios::binary);
    if (!file) return one(load_capture(path));
    // Only an analyser session holds several runs in one file; its first character tells.
    char head[4] = {};
    file.read(head, sizeof head);
    const std::size_t start = std::string(head, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    if (file.gcount() <= static_cast<std::streamsize>(start) || head[start] != '{') return one(load_capture(path, choice));
    file.clear();
    file.seekg(0);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return parse_analyser_session(text.substr(start), path);
}

}  // namespace frame_report
