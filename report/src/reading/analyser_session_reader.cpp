// The analyser's JSON session: per run, arrays of present times and intervals.

#include <algorithm>

#include <nlohmann/json.hpp>

#include "csv_text.h"
#include "other_tool_capture.h"

namespace frame_report {

namespace {

using json = nlohmann::json;

std::size_t line_of_byte(const std::string& text, std::size_t byte) {
    byte = std::min(byte, text.size());
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
}

load_result read_run(const json& run, const std::string& source) {
    const json* data = run.is_object() && run.contains("CaptureData") ? &run.at("CaptureData") : nullptr;
    if (!data || !data->is_object()) return load_failure(source, 0, "run has no \"CaptureData\" object");
    for (const char* name : {"TimeInSeconds", "MsBetweenPresents"})
        if (!data->contains(name) || !data->at(name).is_array())
            return load_failure(source, 0, std::string("\"CaptureData\" has no \"") + name + "\" array");
    const json& times = data->at("TimeInSeconds");
    const json& intervals = data->at("MsBetweenPresents");
    if (times.size() != intervals.size())
        return load_failure(source, 0, "\"TimeInSeconds\" and \"MsBetweenPresents\" differ in length");
    std::vector<timed_interval> frames;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (times[i].is_null()) continue;  // a present with no time
        timed_interval frame;
        frame.has_interval = !intervals[i].is_null();
        if (!times[i].is_number() || (frame.has_interval && (!intervals[i].is_number() || intervals[i].get<double>() < 0)))
            return load_failure(source, 0, "frame " + std::to_string(i + 1) + " has no usable time or interval");
        frame.time_s = times[i].get<double>();
        if (frame.has_interval) frame.interval_ms = intervals[i].get<double>();
        frame.line = i + 1;
        frames.push_back(frame);
    }
    return capture_from_frames(frames, source, "analyser-json", 0, clock_kind::seconds, "TimeInSeconds (s)");
}

}  // namespace

std::vector<load_result> parse_analyser_session(const std::string& text, const std::string& source) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::parse_error& e) {
        return {load_failure(source, line_of_byte(text, e.byte == 0 ? 0 : e.byte - 1), "not valid JSON")};
    } catch (const json::exception&) {
        // The parser also throws, without a position, for a number too large for a double.
        return {load_failure(source, 0, "not valid JSON (a number out of range)")};
    }
    if (!document.is_object() || !document.contains("Runs") || !document.at("Runs").is_array() ||
        document.at("Runs").empty())
        return {load_failure(source, 0, "JSON session has no \"Runs\" array with a run in it")};
    const json& runs = document.at("Runs");
    std::vector<load_result> results;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string name = runs.size() == 1 ? source : source + " run " + std::to_string(i + 1);
        results.push_back(read_run(runs[i], name));
        if (!results.back().ok()) return {results.back()};
    }
    return results;
}

std::optional<load_result> parse_other_tool_capture(const std::string& first_line, std::istream& in,
                                                    const std::string& source, const read_options& choice) {
    std::string line = first_line;
    strip_bom(line);
    std::size_t line_number = 1;
    if (is_overlay_log_start(line)) return parse_overlay_csv(line, in, source);
    if (line.rfind("{", 0) == 0) {
        std::string text = line + "\n";
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::vector<load_result> runs = parse_analyser_session(text, source);
        if (runs.size() > 1)
            runs.front().data.warnings.push_back(source + ": the session holds " + std::to_string(runs.size()) +
                                                 " runs; only the first is read here (\"runs\" and \"compare\" read all)");
        return std::move(runs.front());
    }
    // "//Key=Value" lines may stand before the present-capture header.
    while (line.rfind("//", 0) == 0) {
        if (!std::getline(in, line)) return load_failure(source, line_number + 1, "no header after the \"//\" lines");
        ++line_number;
        strip_line_end(line);
    }
    const std::vector<std::string> names = split_csv_line(line);
    // The overlay's log without its preamble: "fps,frametime,...".
    if (column_of(names, {"fps"}) && column_of(names, {"frametime"}) && !column_of(names, {"Application"}))
        return parse_overlay_csv(line, in, source);
    if (column_of(names, {"MsBetweenPresents", "FrameTime"}) || column_of(names, {"Application"}))
        return parse_present_csv(line, line_number, in, source, choice);
    return std::nullopt;
}

}  // namespace frame_report
