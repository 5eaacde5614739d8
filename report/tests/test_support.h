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

// A fresh, empty folder for one test's files.
std::filesystem::path fresh_folder(const std::string& name);
void write_text(const std::filesystem::path& path, const std::string& text);
std::string read_text(const std::filesystem::path& path);

}  // namespace frame_report::testing
