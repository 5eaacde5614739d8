#pragma once
// Joins successive dumps of the DLL's frame ring into one capture. Each dump
// repeats most of the one before, and the ring may hold frames from long
// before the capture began; a capture keeps each frame seen after it began
// exactly once.
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "frame_report/capture.h"

struct merge_figures {
    std::size_t dumps = 0;               // every dump read, the one that opened the window included
    std::size_t rows_merged = 0;         // rows the capture holds
    std::size_t duplicates_dropped = 0;  // rows of later dumps that the capture already held
    std::size_t rows_before_window = 0;  // rows from before the capture began
    std::size_t gaps = 0;                // dumps that shared no frame with the capture: the ring wrapped between them
    double gap_seconds = 0;              // time spanned by those gaps
    // The recording began with this capture and its first row, which marks the
    // recorder's start rather than a frame's end, was left out.
    bool partial_first_row_dropped = false;
};

// One dump's clock may lie up to a millisecond off the previous one's (each
// dump takes its offset afresh from the C runtime's millisecond clock), and
// both are rounded to 0.1 ms.
constexpr double dump_clock_tolerance_s = 0.0015;
// Where the C runtime's clock only moves with the system tick (15.6 ms on a
// default Windows timer), or the dump's thread was held off between its two
// clock readings, the offset moves further; see find_anchor.

class capture_merger {
public:
    // The dump taken as the capture begins: its frames lie before the window.
    void open_window(const std::vector<frame_report::frame_row>& dump);

    // A later dump: the frames new to the capture, oldest first, with their
    // clock on the opening dump's time base and a frame value of 0 on the
    // capture's first row.
    std::vector<frame_report::frame_row> merge(const std::vector<frame_report::frame_row>& dump);

    // As merge, when `dump` (perhaps only the newest rows of one) goes back
    // far enough to hold the newest frame already seen; otherwise nothing, and
    // nothing changes.
    std::optional<std::vector<frame_report::frame_row>> merge_if_joined(
        const std::vector<frame_report::frame_row>& dump);

    const merge_figures& figures() const { return figures_; }

private:
    struct seen_row {
        frame_report::frame_row row;  // clock on the capture's time base, frame value as its dump wrote it
        bool first_in_dump;           // its frame value is no interval
    };

    bool matches(const seen_row& seen, const std::vector<frame_report::frame_row>& dump, std::size_t at,
                 double shift_s, double tolerance_s) const;
    // Index in `dump` of the newest frame already seen, or -1: first with the
    // clock offset of the last dump, then with any one offset that the frames
    // before it share.
    long find_anchor(const std::vector<frame_report::frame_row>& dump) const;
    long find_anchor(const std::vector<frame_report::frame_row>& dump, bool any_offset) const;
    // merge, with the index in `dump` of the newest frame seen (-1: none).
    std::vector<frame_report::frame_row> merge_at(const std::vector<frame_report::frame_row>& dump, long anchor);
    void remember(const frame_report::frame_row& row, bool first_in_dump);

    merge_figures figures_;
    bool fresh_recording_ = false;  // the opening dump was empty: the ring's first row is a partial interval
    double shift_s_ = 0;            // added to the latest dump's clock to reach the capture's time base
    std::deque<seen_row> tail_;     // the newest frames seen, oldest first
};
