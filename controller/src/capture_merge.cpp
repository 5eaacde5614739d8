#include "capture_merge.h"

#include <algorithm>
#include <cmath>

namespace {

using frame_report::frame_row;

constexpr std::size_t tail_length = 16;
// Two clocks of one frame in two dumps, each rounded to 0.1 ms, differ from
// the dumps' true offset by at most 0.1 ms, and from each other's by 0.2 ms.
constexpr double rounded_clocks_tolerance_s = 0.00025;

bool same_figures(const frame_row& a, const frame_row& b) {
    return a.game_ms == b.game_ms && a.game_cp_ms == b.game_cp_ms && a.draw_ms == b.draw_ms &&
           a.draw_cp_ms == b.draw_cp_ms && a.rhit_ms == b.rhit_ms && a.gpu_ms == b.gpu_ms;
}

// Clocks are whole tenths of a millisecond; keeping the shift one keeps
// rounding noise from adding up over a long capture.
double round_to_tenth_ms(double seconds) { return std::round(seconds * 1e4) / 1e4; }

}  // namespace

void capture_merger::remember(const frame_row& row, bool first_in_dump) {
    tail_.push_back({row, first_in_dump});
    if (tail_.size() > tail_length) tail_.pop_front();
}

void capture_merger::open_window(const std::vector<frame_row>& dump) {
    ++figures_.dumps;
    figures_.rows_before_window += dump.size();
    fresh_recording_ = dump.empty();
    for (std::size_t i = 0; i < dump.size(); ++i) remember(dump[i], i == 0);
}

// The same frame: the same six figures, a clock within the tolerance once
// shifted and, where both rows' frame values are intervals, the same interval.
bool capture_merger::matches(const seen_row& seen, const std::vector<frame_row>& dump, std::size_t at, double shift_s,
                             double tolerance_s) const {
    const frame_row& row = dump[at];
    if (!same_figures(seen.row, row)) return false;
    if (std::fabs(row.clock_s + shift_s - seen.row.clock_s) > tolerance_s) return false;
    return seen.first_in_dump || at == 0 || seen.row.frame_ms == row.frame_ms;
}

long capture_merger::find_anchor(const std::vector<frame_row>& dump) const {
    const long anchor = find_anchor(dump, false);
    return anchor >= 0 ? anchor : find_anchor(dump, true);
}

// Frames of equal figures (a game that reports constant timings) are told
// apart by their clock and by the frames before them; of several candidates
// the one closest in time wins. With any offset allowed, the offset is taken
// from the candidate itself, and the frames before it must agree with it to
// within the dumps' rounding: their figures and intervals, not the clock,
// then say which frame it is.
long capture_merger::find_anchor(const std::vector<frame_row>& dump, bool any_offset) const {
    const seen_row& newest = tail_.back();
    // At least this much agreeing history where the tail holds it: with the
    // offset free, one row's figures are too little to go on.
    const std::size_t history_needed = any_offset ? std::min<std::size_t>(tail_.size() - 1, 7) : 0;
    long best = -1;
    double best_distance = 0;
    for (long j = static_cast<long>(dump.size()) - 1; j >= 0; --j) {
        const std::size_t at = static_cast<std::size_t>(j);
        const double distance = dump[at].clock_s + shift_s_ - newest.row.clock_s;
        if (!any_offset && distance < -dump_clock_tolerance_s) break;  // older than the newest frame seen
        const double shift = any_offset ? newest.row.clock_s - dump[at].clock_s : shift_s_;
        const double tolerance = any_offset ? rounded_clocks_tolerance_s : dump_clock_tolerance_s;
        if (!matches(newest, dump, at, shift, tolerance)) continue;
        std::size_t agreeing = 0;
        while (agreeing + 1 < tail_.size() && agreeing + 1 <= at &&
               matches(tail_[tail_.size() - 2 - agreeing], dump, at - 1 - agreeing, shift, tolerance))
            ++agreeing;
        const bool history_agrees = agreeing == std::min(tail_.size() - 1, at) && agreeing >= history_needed;
        if (history_agrees && (best < 0 || std::fabs(distance) < best_distance)) {
            best = j;
            best_distance = std::fabs(distance);
        }
    }
    return best;
}

std::optional<std::vector<frame_row>> capture_merger::merge_if_joined(const std::vector<frame_row>& dump) {
    if (tail_.empty() || dump.empty()) return merge(dump);
    // Joined by figures and intervals, not by a clock that may have moved.
    const long anchor = find_anchor(dump);
    if (anchor < 0) return std::nullopt;
    return merge_at(dump, anchor);
}

std::vector<frame_row> capture_merger::merge(const std::vector<frame_row>& dump) {
    return merge_at(dump, tail_.empty() || dump.empty() ? -1 : find_anchor(dump));
}

std::vector<frame_row> capture_merger::merge_at(const std::vector<frame_row>& dump, long anchor) {
    ++figures_.dumps;
    std::vector<frame_row> fresh;
    if (dump.empty()) return fresh;

    std::size_t first_new = 0;
    if (tail_.empty()) {
        // A recording that started with this capture: its first row marks the
        // moment the recorder began, not the end of a frame.
        if (fresh_recording_) {
            first_new = 1;
            figures_.rows_before_window += 1;
            figures_.partial_first_row_dropped = true;
            remember(dump[0], true);
            fresh_recording_ = false;
        }
    } else {
        if (anchor >= 0) {
            first_new = static_cast<std::size_t>(anchor) + 1;
            shift_s_ = round_to_tenth_ms(tail_.back().row.clock_s - dump[static_cast<std::size_t>(anchor)].clock_s);
        } else {
            // No frame in common: the ring wrapped since the last dump, or the
            // newest frame seen was torn. Every frame after it is new.
            const double newest_clock = tail_.back().row.clock_s;
            while (first_new < dump.size() && dump[first_new].clock_s + shift_s_ <= newest_clock + dump_clock_tolerance_s)
                ++first_new;
            if (first_new == 0) {
                ++figures_.gaps;
                figures_.gap_seconds += dump[0].clock_s + shift_s_ - newest_clock;
            }
        }
        if (figures_.rows_merged > 0)
            figures_.duplicates_dropped += first_new;
        else
            figures_.rows_before_window += first_new;
    }

    for (std::size_t i = first_new; i < dump.size(); ++i) {
        frame_row row = dump[i];
        row.clock_s = round_to_tenth_ms(row.clock_s + shift_s_);
        const bool first_in_dump = i == 0;
        const double dump_frame_ms = row.frame_ms;
        if (figures_.rows_merged == 0)
            row.frame_ms = 0;  // a capture starts as a dump does
        else if (first_in_dump)
            row.frame_ms = std::round((row.clock_s - tail_.back().row.clock_s) * 1e5) / 100;  // across a gap
        fresh.push_back(row);
        frame_row seen = row;
        seen.frame_ms = dump_frame_ms;
        remember(seen, first_in_dump);
        ++figures_.rows_merged;
    }
    return fresh;
}
