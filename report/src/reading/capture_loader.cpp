#include "frame_report/capture.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "capture_health.h"
#include "csv_text.h"
#include "other_tool_capture.h"
#include "torn_rows.h"

namespace frame_report {

const char* const capture_header = "clock,frame,game,game_cp,draw,draw_cp,rhit,gpu";

namespace {
const char* const utf8_byte_order_mark = "\xEF\xBB\xBF";
}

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
    // Correctly rounded, as strtod is, without its locale and allocation.
    return std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed).ec == std::errc();
}

void strip_carriage_return(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

// "a,b," gives "a", "b" and ""; an empty line gives no field.
std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> fields;
    if (line.empty()) return fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

load_result failure(const std::string& source, std::size_t line, std::string message) {
    load_result result;
    result.data.source = source;
    result.error = load_error{source, line, std::move(message)};
    return result;
}

std::string torn_warning(const capture& cap) {
    const std::size_t n = cap.torn_lines.size();
    return cap.source + ": " + std::to_string(n) + (n == 1 ? " torn row" : " torn rows") +
           " left out (newer frames that overtook the dump: a later row's clock is not above theirs) at line" +
           (n == 1 ? " " : "s ") + number_ranges(cap.torn_lines);
}

std::string untimed_warning(const capture& cap) {
    const std::size_t n = cap.untimed_lines.size();
    return cap.source + ": " + std::to_string(n) + (n == 1 ? " row keeps" : " rows keep") +
           " its values but not its frame interval (measured from a torn row, or negative) at line" +
           (n == 1 ? " " : "s ") + number_ranges(cap.untimed_lines);
}

}  // namespace

std::vector<double> capture::frame_intervals_ms() const {
    std::vector<double> intervals;
    intervals.reserve(rows.size());
    for (const frame_row& row : rows)
        if (row.has_interval) intervals.push_back(row.frame_ms);
    return intervals;
}

std::string load_error::to_string() const {
    if (line == 0) return source + ": " + message;
    return source + ":" + std::to_string(line) + ": " + message;
}

// Why a data line is not a row, or "".
std::string row_problem(const std::string& line, std::array<double, field_count>& values) {
    const std::vector<std::string> fields = split_fields(line);
    if (fields.size() != field_count)
        return "expected " + std::to_string(field_count) + " comma-separated fields, found " +
               std::to_string(fields.size());
    for (std::size_t f = 0; f < field_count; ++f)
        if (!parse_decimal(fields[f], values[f]))
            return std::string("field \"") + field_names[f] + "\" is not a number: \"" + excerpt(fields[f]) + "\"";
    return {};
}

load_result parse_capture(std::istream& in, const std::string& source, std::size_t minimum_rows,
                          const read_options& choice) {
    std::string line;
    std::size_t line_number = 1;
    if (!std::getline(in, line)) return failure(source, 1, "empty file, expected the header line");
    strip_carriage_return(line);
    // Editors on Windows may put a UTF-8 byte order mark before the header.
    if (line.rfind(utf8_byte_order_mark, 0) == 0) line.erase(0, std::strlen(utf8_byte_order_mark));
    if (looks_binary(line.substr(0, 4096)))
        return failure(source, 1, "not a capture: binary data (begins \"" + excerpt(line, 24) + "\")");
    if (line != capture_header) {
        // Other tools' captures are told apart by their first line.
        if (std::optional<load_result> other = parse_other_tool_capture(line, in, source, choice))
            return std::move(*other);
        return failure(source, 1, "unexpected header \"" + excerpt(line) + "\", expected \"" + capture_header + "\"");
    }

    std::vector<frame_row> all_rows;
    std::size_t cut_line = 0;
    while (std::getline(in, line)) {
        ++line_number;
        const bool terminated = !in.eof();
        strip_carriage_return(line);
        // A blank last line is just the file's final line end.
        if (line.empty() && in.peek() == std::char_traits<char>::eof()) break;

        std::array<double, field_count> values{};
        const std::string problem = row_problem(line, values);
        // A last line without a line end that is no row was cut off as it was written.
        if (!problem.empty() && !terminated) {
            cut_line = line_number;
            break;
        }
        if (!problem.empty()) return failure(source, line_number, problem);
        all_rows.push_back({values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7],
                            line_number});
    }
    if (cut_line) line_number = cut_line - 1;

    load_result result;
    capture& cap = result.data;
    cap.source = source;
    cap.rows.reserve(all_rows.size());
    std::vector<double> clocks;
    clocks.reserve(all_rows.size());
    for (const frame_row& row : all_rows) clocks.push_back(row.clock_s);
    const std::vector<bool> torn = find_torn_rows(clocks);
    for (std::size_t i = 0; i < all_rows.size(); ++i) {
        if (torn[i]) {
            cap.torn_lines.push_back(all_rows[i].line);
            continue;
        }
        frame_row row = all_rows[i];
        // The dump measures each frame value from the entry it wrote just
        // before; when that entry was torn, or its slot was overwritten as it
        // was read (a negative value), the value is no interval of this frame.
        // The first kept row's value is never an interval and needs no mention.
        row.has_interval = !cap.rows.empty() && !torn[i - 1] && row.frame_ms >= 0;
        if (!cap.rows.empty() && !row.has_interval) cap.untimed_lines.push_back(row.line);
        cap.rows.push_back(row);
    }

    if (minimum_rows > 0 && cap.rows.empty())
        return failure(source, line_number + 1, "no frames recorded (the file has only the header)");
    if (minimum_rows > 1 && cap.frame_intervals_ms().empty())
        return failure(source, line_number + 1,
                       "only one usable frame recorded; at least two are needed to measure a frame interval");
    leave_out_partial_first_interval(cap);
    if (!cap.torn_lines.empty()) cap.warnings.push_back(torn_warning(cap));
    if (!cap.untimed_lines.empty()) cap.warnings.push_back(untimed_warning(cap));
    if (cut_line) cap.warnings.push_back(cut_off_warning(source, cut_line));
    return result;
}

load_result load_capture(const std::string& path, const read_options& choice) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return failure(path, 0, "is a folder, not a capture; give the captures in it (for example " + path +
                                    "/*.csv)");
    std::ifstream file(path, std::ios::binary);
    if (!file) return failure(path, 0, "cannot open file");
    return parse_capture(file, path, 2, choice);
}

}  // namespace frame_report
