#pragma once
// How far a capture can be trusted: the recorder's polling and what it missed.

#include <vector>

#include "frame_report/capture.h"
#include "frame_report/metrics.h"

namespace frame_report {

// The recorder waits at least this long between two polls.
constexpr double shortest_poll_wait_ms = 0.5;

struct polling_estimate {
    bool seen = false;
    double period_ms = shortest_poll_wait_ms;
};

// The lowest dense cluster of intervals, when it lies well below the median:
// then frames come about as fast as the recorder polls and the cluster is its period.
polling_estimate estimate_polling_period(const std::vector<double>& intervals);

// Median of up to `reach` intervals on each side of i, i itself left out.
double neighbours_median(const std::vector<double>& intervals, std::size_t i, std::size_t reach);

// A fresh recording's first interval runs from the recorder's first poll, not
// from a frame's start; marks it as no interval when it is that short.
void leave_out_partial_first_interval(capture& cap);
// Undoes that: the controller already dropped a fresh recording's partial
// first row (its metadata says so), so the first interval left is a real one.
void keep_first_interval(capture& cap);

// How the intervals divide into the game's frames: interval i holds frames[i]
// frames (more than 1 when the health rule finds missed ones in it) that
// together last length_ms[i]. A frame seen late lengthens its interval and
// shortens the next ones; where frames were missed, that time is given back
// to the short ones, so the lengths still add up to the intervals' sum.
struct frame_split {
    std::vector<std::size_t> frames;
    std::vector<double> length_ms;
};

capture_health assess_health(const capture& cap, const std::vector<double>& intervals, const metric_options& options,
                             frame_split& split);

// The split of cap.frame_intervals_ms() into the game's frames; another tool's
// capture holds every present, so each of its intervals is one frame.
frame_split game_frame_split(const capture& cap, const metric_options& options);

// Stretches at least this long that hold missed frames are time the recorder did not see.
constexpr double unseen_stretch_ms = 100.0;
// A capture is unreliable past either share.
constexpr double unreliable_unseen_pct = 1.0;
constexpr double unreliable_missed_pct = 5.0;

}  // namespace frame_report
