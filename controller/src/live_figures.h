#pragma once
// The figures of the last stretch of frames that the live lines show (a
// capture's progress, watch), computed by the report library's own rules: the
// same limiter verdict and the same capture health as the report and the
// capture's summary, so the live view never disagrees with them.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "frame_report/capture.h"

struct live_figures {
    std::size_t intervals = 0;  // frame intervals the figures rest on
    double fps = 0, frame_avg_ms = 0, frame_worst_ms = 0;
    double game_ms = 0, draw_ms = 0, gpu_ms = 0;
    std::string limiter;  // the verdict that most of the frames got, "-" without frames
    double limiter_pct = 0;
    // Short forms of the report's figure warnings that qualify these figures.
    std::vector<std::string> warnings;
};

// `rows` in clock order; the first one only marks where the first interval
// begins (its own frame value is not counted). `probed_poll_period_ms`: the
// recorder's period between polls timed on this machine, 0 when not timed.
live_figures live_figures_of(const std::vector<frame_report::frame_row>& rows, double probed_poll_period_ms = 0);

// The warnings as a suffix for a line of figures: "" or "  [a; b]".
std::string warnings_suffix(const live_figures& f);

// The last second of merged frames, for the live figures.
class recent_frames {
public:
    void add(const frame_report::frame_row& row);
    std::vector<frame_report::frame_row> rows() const { return {rows_.begin(), rows_.end()}; }

private:
    std::deque<frame_report::frame_row> rows_;  // the last second by clock, and the row before it
};
