#pragma once
// The game's frames as best the capture shows them: an interval that holds k
// frames the recorder missed becomes k frames.

#include <cstddef>
#include <vector>

namespace frame_report {

// Interval i becomes frames_per_interval[i] frames of equal length that
// together last length_ms[i]. Whole nanoseconds are split into whole
// nanoseconds (the first parts one longer) so the parts add up exactly.
std::vector<double> game_frames(const std::vector<double>& length_ms, const std::vector<std::size_t>& frames_per_interval);

}  // namespace frame_report
