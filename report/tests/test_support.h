#pragma once
// Shared fixtures: the hand-made capture and small capture builders.

#include <filesystem>
#include <string>
#include <vector>

#include "frame_report/capture.h"

namespace frame_report::testing {

// 11 kept rows, 10 intervals (10,10,10,10,40,10,10,20,10,10 ms) and one torn
// row at line 2, a newer frame the dump wrote before the older ones; every expected value in the tests is worked out by hand from it.
std::string hand_made_capture_text(const std::string& line_end = "\r\n");

// A capture whose rows are 1 ms apart in clock order with the given intervals;
// game, draw and gpu are fixed at 1, 2 and 3 ms.
capture capture_from_intervals(const std::vector<double>& intervals_ms);
// The same with each frame's GPU time as long as its interval (game and draw
// half and 0.6 of it): every long
// interval is one long frame the game worked on, never frames the recorder missed.
capture capture_of_long_frames(const std::vector<double>& intervals_ms);

// A model of the recorder: it polls every poll_ms (give or take jitter_ms),
// some polls come late, and while held off it does not poll at all. At each
// poll it writes a row when the game's current frame is a new one: the time
// since the last row as its interval (two decimals, as the recorder writes),
// and that frame's stage times.
struct model_frame {
    double length_ms = 0;
    double work_ms = 0;  // the largest stage; game and draw take less
};
struct recorder_model {
    double poll_ms = 1.15;
    double jitter_ms = 0.1;
    std::size_t late_every = 0;  // every n-th poll comes late_by_ms late (0: none)
    double late_by_ms = 0;
    double held_off_from_ms = -1, held_off_to_ms = -1;  // no polls in between
};
capture record_through_model(const std::vector<model_frame>& frames, const recorder_model& model);

// A fresh, empty folder for one test's files.
std::filesystem::path fresh_folder(const std::string& name);
void write_text(const std::filesystem::path& path, const std::string& text);
std::string read_text(const std::filesystem::path& path);

// frame_report's command line run in-process with these arguments.
struct cli_result {
    int code;
    std::string out;
    std::string err;
};
cli_result run(std::vector<std::string> args);

}  // namespace frame_report::testing
