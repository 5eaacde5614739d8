// The Linux overlay's log: a preamble (a line naming the system fields and
// their values; newer logs put a format version, the overlay's version and
// "---SYSTEM INFO---" / "---FRAME METRICS---" lines around them), then a
// header with at least "frametime" (ms) and, in most versions, "elapsed" (ns
// since the log began). Its default log writes a row every 100 ms: samples.

#include <algorithm>

#include "csv_text.h"
#include "other_tool_capture.h"

namespace frame_report {

namespace {
// The preamble is a handful of lines; a header further down is not this format.
constexpr std::size_t longest_preamble = 12;
}  // namespace

bool is_overlay_log_start(const std::string& first_line) {
    if (first_line.rfind("os,cpu,gpu", 0) == 0) return true;
    // A format version such as "v1".
    return first_line.size() >= 2 && first_line[0] == 'v' &&
           first_line.find_first_not_of("0123456789", 1) == std::string::npos;
}

load_result parse_overlay_csv(const std::string& first_line, std::istream& in, const std::string& source) {
    std::string line = first_line;
    std::size_t line_number = 1;
    std::vector<std::string> names = split_csv_line(line);
    while (!column_of(names, {"frametime"})) {
        if (line_number >= longest_preamble || !std::getline(in, line))
            return load_failure(source, line_number + 1, "overlay log has no header with a frametime column");
        ++line_number;
        strip_line_end(line);
        names = split_csv_line(line);
    }
    const auto frametime = column_of(names, {"frametime"});
    const auto elapsed = column_of(names, {"elapsed"});
    const std::size_t needed_fields = std::max(*frametime, elapsed.value_or(0)) + 1;

    std::vector<timed_interval> frames;
    std::size_t cut_line = 0;
    csv_line row;
    while (read_csv_line(in, line_number, row)) {
        std::string problem = fit_row(row, names.size(), needed_fields);
        timed_interval frame;
        frame.line = line_number;
        double elapsed_ns = 0;
        if (problem.empty() && (!parse_number(row.fields[*frametime], frame.interval_ms) || frame.interval_ms < 0))
            problem = "field \"frametime\" is not a frame time: \"" + excerpt(row.fields[*frametime]) + "\"";
        if (problem.empty() && elapsed && !parse_number(row.fields[*elapsed], elapsed_ns))
            problem = "field \"elapsed\" is not a number: \"" + excerpt(row.fields[*elapsed]) + "\"";
        if (!problem.empty() && !row.terminated) {
            cut_line = line_number;
            break;
        }
        if (!problem.empty()) return load_failure(source, line_number, problem);
        frame.time_s = elapsed_ns / 1e9;
        frames.push_back(frame);
    }
    const clock_kind clock = elapsed ? clock_kind::seconds : clock_kind::none;
    const std::string timeline =
        elapsed ? names[*elapsed] + " (ns)" : "the running sum of frametime (the log has no elapsed column)";
    load_result result =
        capture_from_frames(frames, source, "overlay-csv", cut_line ? cut_line : line_number + 1, clock, timeline);
    if (result.ok() && cut_line) result.data.warnings.push_back(cut_off_warning(source, cut_line));
    return result;
}

}  // namespace frame_report
