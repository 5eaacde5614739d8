#include "csv_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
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

bool read_csv_line(std::istream& in, std::size_t& line_number, csv_line& row) {
    std::string line;
    if (!std::getline(in, line)) return false;
    ++line_number;
    row.terminated = !in.eof();
    strip_line_end(line);
    if (line.empty() && in.peek() == std::char_traits<char>::eof()) return false;
    row.fields = split_csv_line(line);
    return true;
}

std::string fit_row(csv_line& row, std::size_t columns, std::size_t needed_fields) {
    const std::size_t found = row.fields.size();
    if (found == columns || (found < columns && found >= needed_fields && row.terminated)) {
        row.fields.resize(columns);
        return {};
    }
    return "expected " + std::to_string(columns) + " comma-separated fields, found " + std::to_string(found);
}

std::string cut_off_warning(const std::string& source, std::size_t line) {
    return source + ": the file ends mid-row at line " + std::to_string(line) +
           " (as when the tool was stopped while writing); read up to line " + std::to_string(line - 1) +
           ", the last complete row";
}

bool same_text_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::size_t> column_of(const std::vector<std::string>& header,
                                     std::initializer_list<const char*> names) {
    for (const char* name : names)
        for (std::size_t i = 0; i < header.size(); ++i)
            if (same_text_ignoring_case(header[i], name)) return i;
    return std::nullopt;
}

bool is_missing_value(const std::string& field) { return field.empty() || field == "NA"; }

bool parse_number(const std::string& field, double& value) {
    if (field.empty() || field.find_first_not_of("+-.0123456789eE") != std::string::npos) return false;
    char* end = nullptr;
    value = std::strtod(field.c_str(), &end);
    return end == field.c_str() + field.size() && std::isfinite(value);
}

namespace {

// Length of the UTF-8 sequence at `i`, or 0 when the bytes there are not one.
std::size_t utf8_length(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) >> 6) != 0x2) return 0;
    return length;
}

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string excerpt(const std::string& text, std::size_t limit) {
    std::string shown;
    std::size_t characters = 0, i = 0;
    for (; i < text.size() && characters < limit; ++characters) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8_length(text, i);
        if (length > 1) {
            shown.append(text, i, length);
            i += length;
        } else if (length == 1 && !is_control(c) && c != '\\') {
            shown += static_cast<char>(c);
            ++i;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
            ++i;
        }
    }
    if (i < text.size()) shown += "...";
    return shown;
}

bool looks_binary(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (is_control(c) && c != '\t' && c != '\r' && c != '\n') return true;
        const std::size_t length = utf8_length(text, i);
        // A sequence cut by the end of the sample is no sign of binary data.
        if (length == 0) return i + 4 < text.size();
        i += length;
    }
    return false;
}

load_result load_failure(const std::string& source, std::size_t line, std::string message) {
    load_result result;
    result.data.source = source;
    result.error = load_error{source, line, std::move(message)};
    return result;
}

namespace {

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A log is sampled when its rows lie much further apart on its clock than the
// frame times they carry: each row is a moment's reading, not a frame.
constexpr double sampled_spacing_ratio = 3.0;
constexpr std::size_t fewest_rows_to_tell_sampling = 5;

void mark_sampled_log(capture& cap) {
    if (cap.rows.size() < fewest_rows_to_tell_sampling) return;
    std::vector<double> spacing_ms;
    for (std::size_t i = 1; i < cap.rows.size(); ++i)
        spacing_ms.push_back((cap.rows[i].clock_s - cap.rows[i - 1].clock_s) * 1000.0);
    const std::vector<double> intervals = cap.frame_intervals_ms();
    if (intervals.empty()) return;
    const double spacing = median_of(spacing_ms), frame_time = median_of(intervals);
    if (!(frame_time > 0) || spacing <= sampled_spacing_ratio * frame_time) return;
    cap.sample_period_ms = spacing;
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "one row every %.1f ms (median) while the frame times they carry are about %.2f ms",
                  spacing, frame_time);
    cap.warnings.push_back(
        cap.source + ": the rows are samples, not frames: " + numbers +
        ". Frames and intervals count samples; the percentiles, the 1% and 0.1% lows, stutters, frame-to-frame "
        "changes and the time below a frame rate are taken over samples, so they miss the slow frames between "
        "them; the duration is the log's clock span");
}

}  // namespace

load_result capture_from_frames(const std::vector<timed_interval>& frames, const std::string& source,
                                const std::string& format, std::size_t end_line, clock_kind clock,
                                const std::string& timeline) {
    if (frames.empty()) return load_failure(source, end_line, "no frames recorded (the file has only the header)");
    if (std::none_of(frames.begin(), frames.end(), [](const timed_interval& f) { return f.has_interval; }))
        return load_failure(source, end_line, "no frame interval recorded (every interval is NA)");
    load_result result;
    capture& cap = result.data;
    cap.source = source;
    cap.format = format;
    cap.timeline = timeline;
    cap.has_timing.fill(false);
    cap.rows.reserve(frames.size());
    double running_s = 0;
    for (const timed_interval& f : frames) {
        frame_row row;
        if (f.has_interval) running_s += f.interval_ms / 1000.0;
        row.clock_s = clock == clock_kind::none ? running_s : f.time_s;
        row.frame_ms = f.interval_ms;
        row.has_interval = f.has_interval;
        row.game_ms = f.game_ms;
        row.draw_ms = f.draw_ms;
        row.gpu_ms = f.gpu_ms;
        row.line = f.line;
        if (f.dropped) cap.dropped_lines.push_back(f.line);
        cap.rows.push_back(row);
    }
    if (clock != clock_kind::none) mark_sampled_log(cap);
    return result;
}

}  // namespace frame_report
