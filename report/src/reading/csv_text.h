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

// One data line, split; `terminated` is false for a last line that the file
// ends in without a line end (a tool killed while writing leaves one cut off).
struct csv_line {
    std::vector<std::string> fields;
    bool terminated = true;
};

// The next data line, split, with `line_number` advanced to it; false at the
// end of the file (a blank last line is its final line end).
bool read_csv_line(std::istream& in, std::size_t& line_number, csv_line& row);

// Why a row of `columns` fields does not fit, or "" when it does. A row may
// stop early when every column a reader needs lies before the cut
// (`needed_fields` = one past the last such column): tools write the trailing
// system columns on the first row only. The missing fields become empty.
std::string fit_row(csv_line& row, std::size_t columns, std::size_t needed_fields);

// The warning for a last row cut off mid-row, which is left out.
std::string cut_off_warning(const std::string& source, std::size_t line);

// Index of the first of `names` present in `header`, names compared without
// regard to case (the tools changed case between versions), or nullopt.
std::optional<std::size_t> column_of(const std::vector<std::string>& header, std::initializer_list<const char*> names);
bool same_text_ignoring_case(const std::string& a, const std::string& b);

// "NA" or an empty field: the tool had no value for it.
bool is_missing_value(const std::string& field);
// A finite decimal number, optionally with an exponent; nothing else.
bool parse_number(const std::string& field, double& value);

// A file's text as it may be shown in a one-line message: at most `limit`
// characters, control bytes and bytes that are not UTF-8 escaped as \xNN.
std::string excerpt(const std::string& text, std::size_t limit = 60);
// True when the text holds bytes no CSV or JSON capture holds (NUL, control
// bytes other than tab and line ends, or bytes that are not UTF-8).
bool looks_binary(const std::string& text);

load_result load_failure(const std::string& source, std::size_t line, std::string message);

// One frame as another tool reports it: when it was seen and the interval to
// the frame before it.
struct timed_interval {
    double time_s = 0;
    double interval_ms = 0;
    std::size_t line = 0;
    double game_ms = 0, draw_ms = 0, gpu_ms = 0;
    bool has_interval = true;  // false when the tool wrote no interval (NA)
    bool dropped = false;      // the tool says this present was never displayed
};

// Where a file's timeline came from.
enum class clock_kind { seconds, milliseconds, counter_ticks, none };

// Turns frames into capture rows. Each row's interval is the tool's own
// measurement, the first row's too (it reaches back to a present before the
// capture began). Fails without a frame or without an interval. With no
// clock (`clock_kind::none`) the timeline is the running sum of the intervals;
// a log whose rows lie much further apart than their frame times is marked as
// sampled.
load_result capture_from_frames(const std::vector<timed_interval>& frames, const std::string& source,
                                const std::string& format, std::size_t end_line, clock_kind clock,
                                const std::string& timeline);

}  // namespace frame_report
