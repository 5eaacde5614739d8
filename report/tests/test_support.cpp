#include "test_support.h"

#include <fstream>
#include <sstream>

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

}  // namespace frame_report::testing
