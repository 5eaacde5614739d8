#pragma once
// Loading a frame_record.csv capture written by the recording DLL.

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace frame_report {

// One recorded frame; all times in milliseconds except clock_s.
struct frame_row {
    double clock_s = 0;   // seconds since process start
    double frame_ms = 0;  // interval since the previous row (0 on the first row)
    double game_ms = 0;
    double game_cp_ms = 0;
    double draw_ms = 0;
    double draw_cp_ms = 0;
    double rhit_ms = 0;
    double gpu_ms = 0;
    std::size_t line = 0;  // 1-based line in the file
};

struct capture {
    std::string source;                   // path or name used in messages
    std::vector<frame_row> rows;          // kept rows, file order
    std::vector<std::size_t> torn_lines;  // lines of rows left out as torn
    std::vector<std::string> warnings;

    // Frame intervals of the kept rows; the first row's 0.00 is not an interval.
    std::vector<double> frame_intervals_ms() const;
};

struct load_error {
    std::string source;
    std::size_t line = 0;  // 0 when the problem is not tied to a line
    std::string message;

    // "source:line: message", or "source: message" without a line.
    std::string to_string() const;
};

struct load_result {
    capture data;
    std::optional<load_error> error;
    bool ok() const { return !error.has_value(); }
};

// The exact header the DLL writes.
extern const char* const capture_header;

load_result load_capture(const std::string& path);
load_result parse_capture(std::istream& in, const std::string& source);

}  // namespace frame_report
