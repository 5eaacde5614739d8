#include "capture_health.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frame_report/capture_metadata.h"
#include "frame_report/frame_report.h"

#include "number_format.h"
#include "statistics.h"

namespace frame_report {

namespace {

constexpr std::size_t neighbour_reach = 8;
constexpr double saturated_poll_ms = 2.0;
constexpr std::size_t fewest_tail_intervals = 10;
constexpr std::size_t most_stretches_named = 3;
// Frames longer than this many polling periods: one seen late can last a poll longer.
constexpr double late_frame_polls = 1.25;

double largest_work_ms(const frame_row& row) { return std::max({row.game_ms, row.draw_ms, row.gpu_ms}); }

std::string tail_warning(const char* figures, double share, std::size_t n) {
    const auto tail = static_cast<std::size_t>(std::floor(static_cast<double>(n) * share));
    return std::string(figures) + " rest on " + std::to_string(tail) + " of " + std::to_string(n) +
           " intervals (fewer than " + std::to_string(fewest_tail_intervals) + ")";
}

// Whole nanoseconds: the values have two decimals, so ties at documented
// edges are compared exactly rather than in binary fractions.
std::int64_t to_ns(double ms) { return std::llround(ms * 1e6); }

std::string length_text(double ms) { return ms >= 1000 ? fixed(ms / 1000, 2) + " s" : fixed(ms, 0) + " ms"; }

// The mean of the neighbours that hold no missed frames of their own (below
// 2.5 of their median): the frame time that divides a stretch into frames,
// unbiased where polls make the intervals alternate between two lengths.
double neighbours_mean(const std::vector<double>& intervals, std::size_t i, double typical) {
    const std::size_t first = i > neighbour_reach ? i - neighbour_reach : 0;
    const std::size_t last = std::min(intervals.size(), i + neighbour_reach + 1);
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t j = first; j < last; ++j)
        if (j != i && intervals[j] < 2.5 * typical) sum += intervals[j], ++count;
    return count ? sum / static_cast<double>(count) : typical;
}

// The capture cannot tell frames the recorder missed while the game ran on
// from a game that stalled and then ran the frames it owed back to back
// (a game keeping a fixed schedule does): the even split is right for the
// first, and understates the longest frame and the lows for the second.
std::string stall_caveat(const capture_health& h) {
    if (h.longest_missed_interval_ms <= 0) return {};
    return ", spread evenly over their intervals (the longest " + fixed(h.longest_missed_interval_ms, 2) +
           " ms); had the game stalled there and caught up, its max and lows lie nearer the figures over the "
           "recorded intervals (JSON metrics_uncorrected)";
}

std::vector<std::string> warnings_for(const capture_health& h) {
    std::vector<std::string> lines;
    if (h.missed_frames_pct > missed_frames_warning_pct)
        lines.push_back("an estimated " + std::to_string(h.missed_frames) + " frames (" + fixed(h.missed_frames_pct, 2) +
                        " %) passed unseen between two polls; the figures count them as the game's frames" +
                        stall_caveat(h));
    for (std::size_t i = 0; i < h.unseen.size() && i < most_stretches_named; ++i)
        lines.push_back("the recorder saw nothing for " + length_text(h.unseen[i].length_ms) + " at line " +
                        std::to_string(h.unseen[i].line) + "; about " + std::to_string(h.unseen[i].frames) + " frames");
    if (h.unseen.size() > most_stretches_named)
        lines.push_back("the recorder saw nothing in " + std::to_string(h.unseen.size() - most_stretches_named) +
                        " more stretches; " + length_text(h.unseen_ms) + " unseen in all");
    if (h.unreliable) {
        std::string why;
        if (h.unseen_pct > unreliable_unseen_pct)
            why = "the recorder saw nothing for " + fixed(h.unseen_pct, 1) + " % of the time (more than " +
                  fixed(unreliable_unseen_pct, 0) + " %)";
        if (h.missed_frames_pct > unreliable_missed_pct)
            why += (why.empty() ? "" : " and ") + fixed(h.missed_frames_pct, 1) + " % of the frames were missed (more than " +
                   fixed(unreliable_missed_pct, 0) + " %)";
        lines.push_back("unreliable capture: " + why + "; its figures rest on estimates, record it again");
    }
    if (h.at_polls_limit)
        lines.push_back("frames come about as fast as the recorder polls (every " + fixed(h.polling_period_ms, 2) +
                        " ms): the rate is at the recorder's limit, the FPS figures are a lower bound and missed "
                        "frames are undercounted");
    return lines;
}

}  // namespace

const char* poll_period_source_name(poll_period_source s) {
    switch (s) {
        case poll_period_source::seen: return "seen";
        case poll_period_source::probe: return "probe";
        case poll_period_source::assumed: break;
    }
    return "assumed";
}

std::vector<std::string> figure_warnings(const metrics& m) { return m.health.figure_warnings; }

polling_estimate estimate_polling_period(const std::vector<double>& intervals) {
    polling_estimate estimate;
    if (intervals.size() < 20) return estimate;
    const std::vector<double> sorted = sorted_copy(intervals);
    const double median = percentile_sorted(sorted, 50);
    const std::size_t dense = (sorted.size() + 9) / 10;  // a tenth of all intervals
    std::size_t end = 0;
    for (std::size_t begin = 0; begin < sorted.size(); ++begin) {
        if (sorted[begin] <= 0) continue;
        end = std::max(end, begin);
        while (end < sorted.size() && sorted[end] <= sorted[begin] * 1.1) ++end;
        if (end - begin < dense) continue;
        const double cluster = percentile_sorted(
            {sorted.begin() + static_cast<std::ptrdiff_t>(begin), sorted.begin() + static_cast<std::ptrdiff_t>(end)}, 50);
        // Well below the median, the cluster is polls that found a frame each
        // time; at 2 ms or less it is the poll itself, as no frame pacing that
        // fast is steadier than the polls that see it.
        if (cluster < 0.75 * median || cluster <= saturated_poll_ms) estimate = {true, cluster};
        return estimate;
    }
    return estimate;
}

double neighbours_median(const std::vector<double>& intervals, std::size_t i, std::size_t reach) {
    // Called for every interval: one buffer, and no full sort of the neighbourhood.
    thread_local std::vector<double> around;
    around.clear();
    const std::size_t first = i > reach ? i - reach : 0;
    const std::size_t last = std::min(intervals.size(), i + reach + 1);
    for (std::size_t j = first; j < last; ++j)
        if (j != i) around.push_back(intervals[j]);
    if (around.empty()) return intervals[i];
    return percentile_in_place(around.data(), around.size(), 50);
}

void leave_out_partial_first_interval(capture& cap) {
    if (cap.rows.size() < 3 || cap.rows[0].frame_ms != 0 || !cap.rows[1].has_interval) return;
    const std::vector<double> intervals = cap.frame_intervals_ms();
    if (intervals.size() < 10) return;  // fewer than 9 after it: too few neighbours to call it short
    // Its neighbours are the intervals after it; the polling period bounds the
    // jitter an ordinary first interval can show.
    std::vector<double> later(intervals.begin() + 1, intervals.begin() + std::min<std::size_t>(intervals.size(), 17));
    const double typical = percentile_sorted(sorted_copy(later), 50);
    const double poll = estimate_polling_period(intervals).period_ms;
    if (to_ns(typical) - to_ns(intervals[0]) <= to_ns(poll)) return;
    cap.rows[1].has_interval = false;
    cap.partial_first_line = cap.rows[1].line;
}

void keep_first_interval(capture& cap) {
    if (cap.partial_first_line == 0) return;
    for (frame_row& row : cap.rows)
        if (row.line == cap.partial_first_line) row.has_interval = true;
    cap.partial_first_line = 0;
}

void apply_capture_metadata(const capture_metadata& metadata, capture& cap, metric_options& options) {
    if (metadata.poll_period_ms) options.probed_poll_period_ms = metadata.poll_period_ms;
    if (metadata.partial_first_row_dropped.has_value()) keep_first_interval(cap);
}

capture_health assess_health(const capture& cap, const std::vector<double>& intervals, const metric_options& options,
                             frame_split& split) {
    capture_health h;
    const std::size_t n = intervals.size();
    split.frames.assign(n, 1);
    split.length_ms = intervals;
    const polling_estimate poll = estimate_polling_period(intervals);
    h.polling_period_seen = poll.seen;
    h.polling_period_ms = poll.period_ms;
    h.period_source = poll.seen ? poll_period_source::seen : poll_period_source::assumed;
    h.at_polls_limit = poll.seen;
    if (options.probed_poll_period_ms && *options.probed_poll_period_ms > 0) {
        h.polling_period_ms = *options.probed_poll_period_ms;
        h.period_source = poll_period_source::probe;
        // Half the intervals within two polls: most polls find a new frame.
        if (n >= 20 && percentile_sorted(sorted_copy(intervals), 50) < 2 * h.polling_period_ms) h.at_polls_limit = true;
    }
    h.partial_first_left_out = cap.partial_first_line != 0;

    // The largest stage of each interval's frame, to tell long frames from missed ones.
    std::vector<double> work;
    for (const frame_row& row : cap.rows)
        if (row.has_interval) work.push_back(largest_work_ms(row));

    double total_ms = 0;
    for (double v : intervals) total_ms += v;
    const std::int64_t period_ns = to_ns(h.polling_period_ms);
    std::size_t steady = 0, interval_index = 0;
    const std::vector<double> typical_of = moving_medians(intervals, neighbour_reach, true);
    for (const frame_row& row : cap.rows) {
        if (!row.has_interval) continue;
        const std::size_t i = interval_index++;
        const double typical = typical_of[i];  // as neighbours_median(intervals, i, neighbour_reach)
        if (std::llabs(to_ns(intervals[i]) - to_ns(typical)) <= period_ns) ++steady;
        if (typical <= 0) continue;
        // A frame seen late makes its interval longer and the following ones
        // shorter by as much: what they fall short gives the time back.
        double span = intervals[i];
        std::size_t given_back = i + 1;
        for (; given_back < n && given_back <= i + neighbour_reach && intervals[given_back] < typical; ++given_back)
            span -= typical - intervals[given_back];
        // Measured in the neighbours' mean frame: where the polls make intervals
        // of one and of two polls, their median is one of the two. And a frame
        // seen late lasts at most a poll longer than it is, which near the
        // polls' limit passes half a frame; only when frames come faster than
        // that does nearly every poll find a new one, so that an interval of
        // two polls holds a frame missed.
        const double frame_ms = neighbours_mean(intervals, i, typical);
        if (std::round(span / frame_ms) < 2) continue;
        if (frame_ms > late_frame_polls * h.polling_period_ms && span <= frame_ms + h.polling_period_ms) continue;
        // Two or more frames in one interval only if the frame seen did about as
        // much work as its neighbours: a stage that grew with the interval made
        // one long frame.
        const double grown = work[i] - neighbours_median(work, i, neighbour_reach);
        if (grown > 0.5 * (span - frame_ms)) continue;
        const auto held = static_cast<std::size_t>(std::max(2.0, std::round(span / frame_ms)));
        split.frames[i] = held;
        // In whole nanoseconds, so the lengths still add up exactly.
        split.length_ms[i] = static_cast<double>(to_ns(span)) / 1e6;
        for (std::size_t j = i + 1; j < given_back; ++j) split.length_ms[j] = static_cast<double>(to_ns(typical)) / 1e6;
        h.missed_frames += held - 1;
        h.missed_at.push_back({row.line, held - 1});
        if (intervals[i] >= unseen_stretch_ms) {
            h.unseen.push_back({row.line, intervals[i], held - 1});
            h.unseen_ms += intervals[i];
        } else {
            h.longest_missed_interval_ms = std::max(h.longest_missed_interval_ms, intervals[i]);
        }
    }
    h.steady_share_pct = 100.0 * static_cast<double>(steady) / static_cast<double>(n);
    h.missed_frames_pct = 100.0 * static_cast<double>(h.missed_frames) / static_cast<double>(n + h.missed_frames);
    h.unseen_pct = total_ms > 0 ? 100.0 * h.unseen_ms / total_ms : 0;
    h.unreliable = h.unseen_pct > unreliable_unseen_pct || h.missed_frames_pct > unreliable_missed_pct;

    h.figure_warnings = warnings_for(h);
    h.warnings = h.figure_warnings;
    if (static_cast<double>(n) * 0.01 < fewest_tail_intervals)
        h.warnings.push_back(tail_warning("P99, P1 FPS and the 1% lows", 0.01, n));
    else if (static_cast<double>(n) * 0.001 < fewest_tail_intervals)
        h.warnings.push_back(tail_warning("P99.9, P0.1 FPS and the 0.1% lows", 0.001, n));
    return h;
}

}  // namespace frame_report
