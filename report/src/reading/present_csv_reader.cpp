// The present-capture CSV: one row per present call of every process and swap
// chain the capture tool saw, in its classic and its later column names.

#include <algorithm>
#include <map>
#include <sstream>

#include "csv_text.h"
#include "other_tool_capture.h"

namespace frame_report {

namespace {

struct present_row {
    std::pair<std::string, std::string> swap_chain;  // (Application, SwapChainAddress)
    timed_interval frame;
    bool engine_known = false;
};

std::string line_list(const std::vector<std::size_t>& lines) {
    std::ostringstream text;
    const std::size_t shown = std::min<std::size_t>(lines.size(), 10);
    for (std::size_t i = 0; i < shown; ++i) text << (i == 0 ? "" : ", ") << lines[i];
    if (shown < lines.size()) text << ", ...";
    return text.str();
}

// Several processes or swap chains: the busiest (Application, SwapChainAddress)
// pair is taken for the game; the first seen wins a tie.
std::vector<present_row> keep_busiest_swap_chain(const std::vector<present_row>& rows, std::string& note) {
    std::map<std::pair<std::string, std::string>, std::size_t> counts;
    std::vector<std::pair<std::string, std::string>> order;
    for (const present_row& r : rows)
        if (counts[r.swap_chain]++ == 0) order.push_back(r.swap_chain);
    if (order.size() < 2) return rows;
    auto busiest = order.front();
    for (const auto& key : order)
        if (counts[key] > counts[busiest]) busiest = key;
    std::vector<present_row> kept;
    for (const present_row& r : rows)
        if (r.swap_chain == busiest) kept.push_back(r);
    note = std::to_string(order.size()) + " (Application, SwapChainAddress) pairs in the file; read the most frequent, " +
           busiest.first + " " + busiest.second + " (" + std::to_string(kept.size()) + " of " +
           std::to_string(rows.size()) + " rows)";
    return kept;
}

}  // namespace

load_result parse_present_csv(const std::string& header, std::size_t header_line, std::istream& in,
                              const std::string& source) {
    const std::vector<std::string> names = split_csv_line(header);
    const auto application = column_of(names, {"Application"});
    const auto swap_chain = column_of(names, {"SwapChainAddress"});
    const auto interval = column_of(names, {"MsBetweenPresents", "FrameTime"});
    auto time = column_of(names, {"TimeInSeconds"});
    const double time_scale = time ? 1.0 : 0.001;
    if (!time) time = column_of(names, {"TimeInMs", "CPUStartTimeInMs"});
    if (!interval)
        return load_failure(source, header_line, "present-capture header has no MsBetweenPresents or FrameTime column");
    if (!time)
        return load_failure(source, header_line,
                            "present-capture header has no TimeInSeconds, TimeInMs or CPUStartTimeInMs column");
    // Our own export adds the engine's game thread, render thread and GPU times.
    const auto game = column_of(names, {"MsGameThread"});
    const auto render = column_of(names, {"MsRenderThread"});
    const auto gpu = column_of(names, {"MsGPU"});
    const bool has_engine = game && render && gpu;

    std::vector<present_row> rows;
    std::vector<std::size_t> timeless_lines, no_interval_lines;
    std::size_t line_number = header_line;
    std::vector<std::string> fields;
    std::string problem;
    while (read_csv_row(in, line_number, names.size(), fields, problem)) {
        if (!problem.empty()) return load_failure(source, line_number, problem);
        if (is_missing_value(fields[*time])) {
            timeless_lines.push_back(line_number);
            continue;
        }
        present_row row;
        row.frame.has_interval = !is_missing_value(fields[*interval]);
        if (!row.frame.has_interval) no_interval_lines.push_back(line_number);
        row.swap_chain = {fields[*application], swap_chain ? fields[*swap_chain] : std::string()};
        row.frame.line = line_number;
        struct wanted {
            std::size_t column;
            double* value;
        };
        std::vector<wanted> numbers = {{*time, &row.frame.time_s}};
        if (row.frame.has_interval) numbers.push_back({*interval, &row.frame.interval_ms});
        row.engine_known = has_engine && !is_missing_value(fields[*game]) && !is_missing_value(fields[*render]) &&
                           !is_missing_value(fields[*gpu]);
        if (row.engine_known)
            numbers.insert(numbers.end(),
                           {{*game, &row.frame.game_ms}, {*render, &row.frame.draw_ms}, {*gpu, &row.frame.gpu_ms}});
        for (const wanted& w : numbers)
            if (!parse_number(fields[w.column], *w.value))
                return load_failure(source, line_number,
                                    "field \"" + names[w.column] + "\" is not a number: \"" + fields[w.column] + "\"");
        if (row.frame.interval_ms < 0)
            return load_failure(source, line_number, "negative frame interval \"" + fields[*interval] + "\"");
        row.frame.time_s *= time_scale;
        rows.push_back(std::move(row));
    }

    std::string swap_chain_note;
    const std::vector<present_row> kept = keep_busiest_swap_chain(rows, swap_chain_note);
    std::vector<timed_interval> frames;
    for (const present_row& r : kept) frames.push_back(r.frame);
    load_result result = capture_from_frames(frames, source, "present-csv", line_number + 1);
    if (!result.ok()) return result;
    capture& cap = result.data;
    if (std::all_of(kept.begin(), kept.end(), [](const present_row& r) { return r.engine_known; })) {
        cap.has_timing[0] = true;  // game
        cap.has_timing[2] = true;  // draw
        cap.has_timing[5] = true;  // gpu
    }
    if (!swap_chain_note.empty()) cap.warnings.push_back(source + ": " + swap_chain_note);
    const auto note_lines = [&](const std::vector<std::size_t>& lines, const char* what) {
        if (lines.empty()) return;
        cap.warnings.push_back(source + ": " + std::to_string(lines.size()) + (lines.size() == 1 ? " row" : " rows") +
                               what + (lines.size() == 1 ? " " : "s ") + line_list(lines));
    };
    note_lines(timeless_lines, " without a time (NA) left out at line");
    note_lines(no_interval_lines, " without a frame interval (NA) kept, with no interval, at line");
    return result;
}

}  // namespace frame_report
