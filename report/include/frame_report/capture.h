#pragma once
// Loading a frame_record.csv capture written by the recording DLL.

#include <array>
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
    // False when frame_ms measures nothing usable: the first row, a row after
    // torn rows, a negative value, or the partial first interval of a fresh
    // recording.
    bool has_interval = true;
};

struct capture {
    std::string source;                   // path or name used in messages
    std::vector<frame_row> rows;          // kept rows, file order
    std::vector<std::size_t> torn_lines;  // lines of rows left out as torn
    // Kept rows after the first whose frame value is not an interval.
    std::vector<std::size_t> untimed_lines;
    // Line of the partial first interval of a fresh recording, 0 when there is none.
    std::size_t partial_first_line = 0;
    std::vector<std::string> warnings;
    // Which tool wrote the file: "frame_record", "present-csv", "overlay-csv" or "analyser-json".
    std::string format = "frame_record";
    // Which of the six engine timings (game, game_cp, draw, draw_cp, rhit, gpu)
    // the file holds; other tools' captures hold none of them, or only some.
    std::array<bool, 6> has_timing{true, true, true, true, true, true};
    // Where each row's clock_s comes from, as the outputs name it.
    std::string timeline = "clock (s)";
    // Not 0 for a log whose rows are samples taken every so often, not frames:
    // the median spacing of its rows on its clock.
    double sample_period_ms = 0;
    // Another tool's file: the lines of the presents it says were never
    // displayed, and the column that says so ("" when it says nothing of display).
    std::vector<std::size_t> dropped_lines;
    std::string display_column;

    // Frame intervals of the kept rows that have one, in file order.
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

// Which part of a file with several processes or swap chains to read; empty:
// the most frequent (application, swap chain) pair.
struct read_options {
    std::string app;         // the Application column, without regard to case; ".exe" may be left off
    std::string swap_chain;  // the SwapChainAddress column, compared as a number
};

// The exact header the DLL writes.
extern const char* const capture_header;

load_result load_capture(const std::string& path, const read_options& choice = {});
// Every capture in the file: one, or one per run of an analyser session (its
// sources then end in " run N"). A failure comes back as the only result.
std::vector<load_result> load_captures(const std::string& path, const read_options& choice = {});
// minimum_rows 2: the load fails without a frame interval (a report needs one);
// 1: without a frame; 0: never for want of rows (the controller reading ring
// dumps, which may hold none yet).
load_result parse_capture(std::istream& in, const std::string& source, std::size_t minimum_rows = 2,
                          const read_options& choice = {});

}  // namespace frame_report
