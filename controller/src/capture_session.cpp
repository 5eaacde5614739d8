#include "capture_session.h"

#include <algorithm>
#include <cstdio>

#include "ctl_error.h"
#include "live_figures.h"
#include "ring_dump.h"

namespace {

// On a console the progress is one line redrawn; in a file or pipe, one line each time.

}  // namespace

double dump_period_for(double frames_per_second) {
    if (frames_per_second <= 0) return longest_dump_period_s;
    return std::min(longest_dump_period_s, ring_frames / 4 / frames_per_second);
}

streamed_capture::streamed_capture(target_session& session) : session_(session) {
    // Timed just before the window opens, as the machine is now: the live
    // figures and the report take the recorder's polling period from it where
    // the capture cannot show it.
    recorder_probe_ = probe_poll_period();
    // Only the newest frames of the opening dump matter: they mark where the
    // window begins. Taken before the recorder is started, it is empty exactly
    // when the recording begins with this capture, whose first row then marks
    // the recorder's start, not a frame: the merge leaves it out and says so.
    merger_.open_window(dump_newest_rows(session_, 64));
    {
        auto lock = session_.lock();
        session_.call(dll_export::record);  // a no-op when already recording
    }
    opened_ms_ = last_dump_ms_ = GetTickCount64();
}

double streamed_capture::duration_s() const { return (last_dump_ms_ - opened_ms_) / 1000.0; }

bool streamed_capture::dump_and_merge(capture_file& file) {
    // Read only as far back as the frames since the last dump reach, with room to spare.
    const double span = progress_.last_clock_s - progress_.first_clock_s;
    const double fps = progress_.frames > 1 && span > 0 ? (progress_.frames - 1) / span : 1000.0;
    const double since_last_s = (GetTickCount64() - last_dump_ms_) / 1000.0;
    const size_t expected = static_cast<size_t>(fps * (since_last_s + 1.0)) * 2 + 256;
    merged_dump merged;
    try {
        merged = ::dump_and_merge(session_, merger_, expected);
    } catch (const ctl_error&) {
        if (session_.process().has_exited()) return false;
        throw;
    }
    const ULONGLONG now = GetTickCount64();
    const double interval_s = (now - last_dump_ms_) / 1000.0;
    progress_.dump_intervals += 1;
    progress_.dump_interval_sum_s += interval_s;
    progress_.dump_interval_max_s = std::max(progress_.dump_interval_max_s, interval_s);
    last_dump_ms_ = now;

    ring_empty_ = merged.ring_empty;
    const std::vector<frame_report::frame_row>& fresh = merged.fresh;
    file.append(fresh);
    for (const frame_report::frame_row& row : fresh) {
        if (progress_.frames == 0) progress_.first_clock_s = row.clock_s;
        progress_.last_clock_s = row.clock_s;
        ++progress_.frames;
        recent_.add(row);
    }
    const double new_span = progress_.last_clock_s - progress_.first_clock_s;
    if (progress_.frames > 1 && new_span > 0) progress_.dump_period_s = dump_period_for((progress_.frames - 1) / new_span);
    return true;
}

void streamed_capture::show_progress(double seconds) {
    const double elapsed = (GetTickCount64() - opened_ms_) / 1000.0;
    char total[32] = "";
    if (seconds > 0) std::snprintf(total, sizeof total, " / %.1f", seconds);
    // The last second's figures, with what qualifies them.
    const live_figures last_second = live_figures_of(recent_.rows(), recorder_probe_.figures.median_ms);
    char text[160];
    std::snprintf(text, sizeof text, "capture %.1f%s s, %zu frames, %.1f fps, worst %.2f ms", elapsed, total,
                  progress_.frames, last_second.fps, last_second.frame_worst_ms);
    const std::string shown = text + warnings_suffix(last_second);
    if (progress_prefix_.empty()) return progress_line_.show(shown);
    char left[48];
    std::snprintf(left, sizeof left, ", %.0f s left: ", std::max(0.0, seconds - elapsed) + progress_after_s_);
    progress_line_.show(progress_prefix_ + left + shown);
}

stop_reason streamed_capture::run(capture_file& file, double seconds, HANDLE game) {
    const ULONGLONG end_ms = opened_ms_ + static_cast<ULONGLONG>(seconds * 1000.0 + 0.5);
    stop_reason reason = stop_reason::none;
    for (;;) {
        ULONGLONG due = last_dump_ms_ + static_cast<ULONGLONG>(progress_.dump_period_s * 1000.0);
        if (seconds > 0) due = std::min(due, end_ms);
        const ULONGLONG now = GetTickCount64();
        reason = wait_for_stop(game, due > now ? static_cast<DWORD>(due - now) : 0);
        if (reason == stop_reason::game_exited || !dump_and_merge(file)) {
            reason = stop_reason::game_exited;
            break;
        }
        show_progress(seconds);
        if (reason != stop_reason::none) break;
        if (seconds > 0 && GetTickCount64() >= end_ms) break;
    }
    progress_line_.finish();
    return reason;
}
