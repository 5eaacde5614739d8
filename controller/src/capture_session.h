#pragma once
// One streamed capture: the ring is dumped often enough that it cannot wrap
// between two dumps, each dump is merged into the capture, and the file is
// written as it goes.
#include <windows.h>

#include <memory>
#include <string>

#include "capture_file.h"
#include "capture_merge.h"
#include "capture_stop.h"
#include "live_figures.h"
#include "poll_probe.h"
#include "progress_line.h"
#include "target_session.h"

// Frames in the DLL's ring.
constexpr double ring_frames = 65536;
// The longest wait between dumps: what a game that dies costs at most, and
// how often the live figures move.
constexpr double longest_dump_period_s = 1.0;

// Dump often enough that the ring fills to a quarter at most between dumps.
double dump_period_for(double frames_per_second);

struct capture_progress {
    std::size_t frames = 0;
    double first_clock_s = 0, last_clock_s = 0;
    std::size_t dump_intervals = 0;
    double dump_interval_sum_s = 0, dump_interval_max_s = 0;
    double dump_period_s = longest_dump_period_s;
};

class streamed_capture {
public:
    // Times the recorder's wait between polls, starts the recorder if needed
    // and opens the window with a first dump.
    explicit streamed_capture(target_session& session);

    // Until `seconds` have passed (0: no limit), Ctrl+C, the game's exit or,
    // when one listens, the hotkey; every merged row goes into `file`.
    stop_reason run(capture_file& file, double seconds, HANDLE game);

    // Shown before the live progress, e.g. "run 2 of 3", with the time left:
    // this capture's and `after_s` more.
    void set_progress_prefix(const std::string& prefix, double after_s) {
        progress_prefix_ = prefix;
        progress_after_s_ = after_s;
    }

    const merge_figures& figures() const { return merger_.figures(); }
    const poll_probe_result& recorder_probe() const { return recorder_probe_; }
    const capture_progress& progress() const { return progress_; }
    // Wall-clock seconds from the window's opening to the last merge.
    double duration_s() const;
    // Whether the last dump held no row at all: the recorder could not start.
    bool ring_empty() const { return ring_empty_; }

private:
    // False when the game ended before or during the dump.
    bool dump_and_merge(capture_file& file);
    void show_progress(double seconds);

    target_session& session_;
    capture_merger merger_;
    recent_frames recent_;
    progress_line progress_line_;
    poll_probe_result recorder_probe_;
    std::string progress_prefix_;
    double progress_after_s_ = 0;
    capture_progress progress_;
    ULONGLONG opened_ms_ = 0, last_dump_ms_ = 0;
    bool ring_empty_ = true;
};
