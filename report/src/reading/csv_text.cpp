#include "csv_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace frame_report {

void strip_bom(std::string& line) {
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
}

void strip_line_end(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

std::vector<std::string> split_csv_line(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"')
                fields.back() += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                fields.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

bool read_csv_row(std::istream& in, std::size_t& line_number, std::size_t columns, std::vector<std::string>& fields,
                  std::string& problem) {
    std::string line;
    if (!std::getline(in, line)) return false;
    ++line_number;
    strip_line_end(line);
    if (line.empty() && in.peek() == std::char_traits<char>::eof()) return false;
    fields = split_csv_line(line);
    if (fields.size() != columns)
        problem = "expected " + std::to_string(columns) + " comma-separated fields, found " + std::to_string(fields.size());
    return true;
}

std::optional<std::size_t> column_of(const std::vector<std::string>& header,
                                     std::initializer_list<const char*> names) {
    for (const char* name : names)
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return i;
    return std::nullopt;
}

bool is_missing_value(const std::string& field) { return field.empty() || field == "NA"; }

bool parse_number(const std::string& field, double& value) {
    if (field.empty() || field.find_first_not_of("+-.0123456789eE") != std::string::npos) return false;
    char* end = nullptr;
    value = std::strtod(field.c_str(), &end);
    return end == field.c_str() + field.size() && std::isfinite(value);
}

load_result load_failure(const std::string& source, std::size_t line, std::string message) {
    load_result result;
    result.data.source = source;
    result.error = load_error{source, line, std::move(message)};
    return result;
}

load_result capture_from_frames(const std::vector<timed_interval>& frames, const std::string& source,
                                const std::string& format, std::size_t end_line) {
    if (frames.empty()) return load_failure(source, end_line, "no frames recorded (the file has only the header)");
    if (std::none_of(frames.begin(), frames.end(), [](const timed_interval& f) { return f.has_interval; }))
        return load_failure(source, end_line, "no frame interval recorded (every interval is NA)");
    load_result result;
    capture& cap = result.data;
    cap.source = source;
    cap.format = format;
    cap.has_timing.fill(false);
    cap.rows.reserve(frames.size());
    for (const timed_interval& f : frames) {
        frame_row row;
        row.clock_s = f.time_s;
        row.frame_ms = f.interval_ms;
        row.has_interval = f.has_interval;
        row.game_ms = f.game_ms;
        row.draw_ms = f.draw_ms;
        row.gpu_ms = f.gpu_ms;
        row.line = f.line;
        cap.rows.push_back(row);
    }
    return result;
}

}  // namespace frame_report
