#pragma once
// Small pieces shared by the readers of other tools' CSV files.

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "frame_report/capture.h"

namespace frame_report {

// Removes a UTF-8 byte order mark and a trailing CR.
void strip_bom(std::string& line);
void strip_line_end(std::string& line);

// Splits at commas; a field in double quotes may hold commas and "" for a quote.
std::vector<std::string> split_csv_line(const std::string& line);

// The next data row, split, with `line_number` advanced to it; false at the
// end of the file (a blank last line is its final line end). A row with
// another number of fields than `columns` leaves the reason in `problem`.
bool read_csv_row(std::istream& in, std::size_t& line_number, std::size_t columns, std::vector<std::string>& fields,
                  std::string& problem);

// Index of the first of `names` present in `header`, or nullopt.
std::optional<std::size_t> column_of(const std::vector<std::string>& header, std::initializer_list<const char*> names);

// "NA" or an empty field: the tool had no value for it.
bool is_missing_value(const std::string& field);
// A finite decimal number, optionally with an exponent; nothing else.
bool parse_number(const std::string& field, double& value);

load_result load_failure(const std::string& source, std::size_t line, std::string message);

// One frame as another tool reports it: when it was seen and the interval to
// the frame before it.
struct timed_interval {
    double time_s = 0;
    double interval_ms = 0;
    std::size_t line = 0;
    double game_ms = 0, draw_ms = 0, gpu_ms = 0;
    bool has_interval = true;  // false when the tool wrote no interval (NA)
};

// Turns frames into capture rows. Each row's interval is the tool's own
// measurement, the first row's too (it reaches back to a present before the
// capture began). Fails without a frame or without an interval.
load_result capture_from_frames(const std::vector<timed_interval>& frames, const std::string& source,
                                const std::string& format, std::size_t end_line);

}  // namespace frame_report
