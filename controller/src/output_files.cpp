#include "output_files.h"

#include <windows.h>

#include <cstdio>
#include <sstream>

#include "ctl_error.h"
#include "text_convert.h"

namespace {

void strip_line_end(std::string& line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
}

}  // namespace

std::string read_whole_file(const std::wstring& path) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) throw ctl_error("the DLL wrote no '" + narrow(path) + "'");
    std::string text;
    char buffer[1 << 16];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
    std::fclose(file);
    return text;
}

summary_result parse_summary_line(const std::string& line) {
    summary_result result;
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "error") {
        std::getline(in >> std::ws, result.error);
        if (result.error.empty()) result.error = "(no reason given)";
        return result;
    }
    if (word != "ok" || !(in >> result.count)) {
        result.error = "unreadable frame_times.txt line: '" + line + "'";
        return result;
    }
    for (std::string value; in >> value;) result.values.push_back(value);
    if (result.values.size() != 6) {
        result.error = "frame_times.txt holds " + std::to_string(result.values.size()) + " averages, not 6";
        return result;
    }
    if (result.count == 0) {
        result.error = "no sample could be taken";
        return result;
    }
    result.ok = true;
    return result;
}

std::string read_first_line(const std::wstring& path) {
    std::istringstream in(read_whole_file(path));
    std::string line;
    std::getline(in, line);
    strip_line_end(line);
    return line;
}

void remove_output_file(const std::wstring& path) {
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        throw ctl_error(with_system_error("cannot remove the old '" + narrow(path) + "'", GetLastError()));
}
