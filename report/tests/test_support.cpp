#include "test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "run_cli.h"

namespace frame_report::testing {

std::string hand_made_capture_text(const std::string& line_end) {
    // clock, frame, game, game_cp, draw, draw_cp, rhit, gpu
    const std::vector<std::string> lines = {
        "clock,frame,game,game_cp,draw,draw_cp,rhit,gpu",
        "10.9000,0.00,7.00,1.00,4.00,0.50,0.25,9.00",    // torn: a newer frame, later rows lie before it
        "10.0000,-900.00,5.00,1.00,4.00,0.50,0.25,9.00",  // gpu; the first kept row has no interval
        "10.0100,10.00,5.00,1.00,4.00,0.50,0.25,9.00",   // gpu
        "10.0200,10.00,5.00,1.00,4.00,0.50,0.25,9.00",   // gpu
        "10.0300,10.00,5.00,1.00,9.00,0.50,0.25,9.00",   // draw = gpu: gpu
        "10.0400,10.00,5.00,1.00,4.00,0.50,0.25,9.00",   // gpu
        "10.0800,40.00,30.00,1.00,4.00,0.50,0.25,9.00",  // game, the stutter: a long frame, no missed ones
        "10.0900,10.00,5.00,1.00,8.00,0.50,0.25,6.00",   // draw
        "10.1000,10.00,8.00,1.00,8.00,0.50,0.25,6.00",   // game = draw: draw
        "10.1200,20.00,16.00,1.00,4.00,0.50,0.25,9.00",  // game, a long frame
        "10.1300,10.00,5.00,1.00,4.00,0.50,0.25,9.00",   // gpu
        "10.1400,10.00,5.00,1.00,4.00,0.50,0.25,9.00",   // gpu
    };
    std::string text;
    for (const std::string& line : lines) text += line + line_end;
    return text;
}

capture capture_of_long_frames(const std::vector<double>& intervals_ms) {
    capture cap = capture_from_intervals(intervals_ms);
    for (frame_row& row : cap.rows)
        if (row.has_interval) row.game_ms = 0.5 * row.frame_ms, row.draw_ms = 0.6 * row.frame_ms, row.gpu_ms = row.frame_ms;
    return cap;
}

capture capture_from_intervals(const std::vector<double>& intervals_ms) {
    capture cap;
    cap.source = "built";
    frame_row row{1.0, 0.0, 1.0, 0.0, 2.0, 0.0, 0.0, 3.0, 2, false};
    cap.rows.push_back(row);
    row.has_interval = true;
    for (double interval : intervals_ms) {
        row.clock_s += interval / 1000.0;
        row.frame_ms = interval;
        ++row.line;
        cap.rows.push_back(row);
    }
    return cap;
}

capture record_through_model(const std::vector<model_frame>& frames, const recorder_model& model) {
    capture cap;
    cap.source = "model";
    std::uint64_t state = 12345;  // a fixed sequence, so every run of the test sees the same polls
    const auto jitter = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (static_cast<double>(state >> 11) / 9007199254740992.0 * 2 - 1) * model.jitter_ms;
    };
    double frame_end = frames.empty() ? 0 : frames[0].length_ms, last_row_ms = 0;
    std::size_t current = 0, seen = frames.size(), line = 1, poll_count = 0;
    for (double poll = model.poll_ms; !frames.empty(); poll += model.poll_ms + jitter()) {
        if (poll > model.held_off_from_ms && poll < model.held_off_to_ms) poll = model.held_off_to_ms;
        if (model.late_every && ++poll_count % model.late_every == 0) poll += model.late_by_ms;
        while (current + 1 < frames.size() && frame_end + frames[current + 1].length_ms <= poll)
            frame_end += frames[++current].length_ms;
        if (frame_end > poll || current == seen) continue;  // no frame yet, or no new one
        frame_row row;
        row.clock_s = poll / 1000;
        row.frame_ms = cap.rows.empty() ? 0 : std::round((poll - last_row_ms) * 100) / 100;
        row.has_interval = !cap.rows.empty();
        row.gpu_ms = std::round(frames[current].work_ms * 100) / 100;
        row.game_ms = std::round(frames[current].work_ms * 80) / 100;
        row.draw_ms = std::round(frames[current].work_ms * 70) / 100;
        row.line = ++line;
        cap.rows.push_back(row);
        last_row_ms = poll;
        seen = current;
        if (current + 1 == frames.size()) break;
    }
    return cap;
}

std::filesystem::path fresh_folder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("frame_report_tests_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

cli_result run(std::vector<std::string> args) {
    args.insert(args.begin(), "frame_report");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int code = run_cli(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

}  // namespace frame_report::testing
