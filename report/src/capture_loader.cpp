#include "frame_report/capture.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace frame_report {

const char* const capture_header = "clock,frame,game,game_cp,draw,draw_cp,rhit,gpu";

namespace {

constexpr std::size_t field_count = 8;
const std::array<const char*, field_count> field_names = {
    "clock", "frame", "game", "game_cp", "draw", "draw_cp", "rhit", "gpu"};

// Plain decimals only ("-12.50"): strtod alone would also take "nan", "inf",
// hex and leading spaces, none of which the DLL writes.
bool parse_decimal(const std::string& text, double& value) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    if (digits == 0 || i != text.size()) return false;
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

void strip_carriage_return(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream stream(line);
    while (std::getline(stream, field, ',')) fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    return fields;
}

load_result failure(const std::string& source, std::size_t line, std::string message) {
    load_result result;
    result.data.source = source;
    result.error = load_error{source, line, std::move(message)};
    return result;
}

std::string torn_warning(const capture& cap) {
    std::ostringstream text;
    text << cap.source << ": " << cap.torn_lines.size()
         << (cap.torn_lines.size() == 1 ? " torn row" : " torn rows")
         << " left out (clock not rising or negative frame interval) at line";
    if (cap.torn_lines.size() > 1) text << 's';
    const std::size_t shown = std::min<std::size_t>(cap.torn_lines.size(), 10);
    for (std::size_t i = 0; i < shown; ++i) text << (i == 0 ? " " : ", ") << cap.torn_lines[i];
    if (shown < cap.torn_lines.size()) text << ", ...";
    return text.str();
}

}  // namespace

std::vector<double> capture::frame_intervals_ms() const {
    std::vector<double> intervals;
    if (rows.size() > 1) intervals.reserve(rows.size() - 1);
    for (std::size_t i = 1; i < rows.size(); ++i) intervals.push_back(rows[i].frame_ms);
    return intervals;
}

std::string load_error::to_string() const {
    if (line == 0) return source + ": " + message;
    return source + ":" + std::to_string(line) + ": " + message;
}

load_result parse_capture(std::istream& in, const std::string& source) {
    std::string line;
    std::size_t line_number = 1;
    if (!std::getline(in, line)) return failure(source, 1, "empty file, expected the header line");
    strip_carriage_return(line);
    if (line != capture_header)
        return failure(source, 1, "unexpected header \"" + line + "\", expected \"" + capture_header + "\"");

    load_result result;
    capture& cap = result.data;
    cap.source = source;
    bool have_previous = false;
    double previous_clock = 0;

    while (std::getline(in, line)) {
        ++line_number;
        strip_carriage_return(line);
        // A blank last line is just the file's final line end.
        if (line.empty() && in.peek() == std::char_traits<char>::eof()) break;

        const std::vector<std::string> fields = split_fields(line);
        if (fields.size() != field_count)
            return failure(source, line_number,
                           "expected " + std::to_string(field_count) + " comma-separated fields, found " +
                               std::to_string(fields.size()));
        std::array<double, field_count> values{};
        for (std::size_t f = 0; f < field_count; ++f)
            if (!parse_decimal(fields[f], values[f]))
                return failure(source, line_number,
                               std::string("field \"") + field_names[f] + "\" is not a number: \"" + fields[f] + "\"");

        frame_row row{values[0], values[1], values[2], values[3], values[4],
                      values[5], values[6], values[7], line_number};
        // Torn rows come from dumping the ring while it is still being written.
        const bool torn = have_previous && (row.clock_s <= previous_clock || row.frame_ms < 0);
        have_previous = true;
        previous_clock = row.clock_s;
        if (torn)
            cap.torn_lines.push_back(line_number);
        else
            cap.rows.push_back(row);
    }

    if (cap.rows.empty() && cap.torn_lines.empty())
        return failure(source, line_number + 1, "no frames recorded (the file has only the header)");
    if (cap.rows.size() < 2)
        return failure(source, line_number + 1,
                       "only one usable frame recorded; at least two are needed to measure a frame interval");
    if (!cap.torn_lines.empty()) cap.warnings.push_back(torn_warning(cap));
    return result;
}

load_result load_capture(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return failure(path, 0, "cannot open file");
    return parse_capture(file, path);
}

}  // namespace frame_report
