// The Linux overlay's per-frame log: a line naming the system fields, their
// values, then a header with at least "frametime" (ms) and "elapsed" (ns).

#include "csv_text.h"
#include "other_tool_capture.h"

namespace frame_report {

load_result parse_overlay_csv(std::istream& in, const std::string& source) {
    std::string line;
    if (!std::getline(in, line)) return load_failure(source, 2, "overlay log ends after its first line");
    if (!std::getline(in, line)) return load_failure(source, 3, "overlay log has no frame header line");
    strip_line_end(line);
    const std::vector<std::string> names = split_csv_line(line);
    const auto frametime = column_of(names, {"frametime"});
    const auto elapsed = column_of(names, {"elapsed"});
    if (!frametime || !elapsed)
        return load_failure(source, 3, "overlay header \"" + line + "\" lacks the frametime or elapsed column");

    std::vector<timed_interval> frames;
    std::size_t line_number = 3;
    std::vector<std::string> fields;
    std::string problem;
    while (read_csv_row(in, line_number, names.size(), fields, problem)) {
        if (!problem.empty()) return load_failure(source, line_number, problem);
        timed_interval frame;
        frame.line = line_number;
        double elapsed_ns = 0;
        if (!parse_number(fields[*frametime], frame.interval_ms) || frame.interval_ms < 0)
            return load_failure(source, line_number, "field \"frametime\" is not a frame time: \"" + fields[*frametime] + "\"");
        if (!parse_number(fields[*elapsed], elapsed_ns))
            return load_failure(source, line_number, "field \"elapsed\" is not a number: \"" + fields[*elapsed] + "\"");
        frame.time_s = elapsed_ns / 1e9;
        frames.push_back(frame);
    }
    return capture_from_frames(frames, source, "overlay-csv", line_number + 1);
}

}  // namespace frame_report
