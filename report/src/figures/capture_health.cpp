#include "capture_health.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "number_format.h"
#include "statistics.h"

namespace frame_report {

namespace {

constexpr std::size_t neighbour_reach = 8;
constexpr double saturated_poll_ms = 2.0;
constexpr double missed_warning_pct = 0.1;
constexpr std::size_t fewest_tail_intervals = 10;

double largest_work_ms(const frame_row& row) { return std::max({row.game_ms, row.draw_ms, row.gpu_ms}); }

std::string tail_warning(const char* figures, double share, std::size_t n) {
    const auto tail = static_cast<std::size_t>(std::floor(static_cast<double>(n) * share));
    return std::string(figures) + " rest on " + std::to_string(tail) + " of " + std::to_string(n) +
           " intervals (fewer than " + std::to_string(fewest_tail_intervals) + ")";
}

}  // namespace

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
        const double cluster = sorted[begin + (end - begin) / 2];
        // Well below the median, the cluster is polls that found a frame each
        // time; at 2 ms or less it is the poll itself, as no frame pacing that
        // fast is steadier than the polls that see it.
        if (cluster < 0.75 * median || cluster <= saturated_poll_ms) estimate = {true, cluster};
        return estimate;
    }
    return estimate;
}

double neighbours_median(const std::vector<double>& intervals, std::size_t i, std::size_t reach) {
    std::vector<double> around;
    const std::size_t first = i > reach ? i - reach : 0;
    const std::size_t last = std::min(intervals.size(), i + reach + 1);
    for (std::size_t j = first; j < last; ++j)
        if (j != i) around.push_back(intervals[j]);
    if (around.empty()) return intervals[i];
    return percentile_sorted(sorted_copy(around), 50);
}

void leave_out_partial_first_interval(capture& cap) {
    if (cap.rows.size() < 3 || cap.rows[0].frame_ms != 0 || !cap.rows[1].has_interval) return;
    const std::vector<double> intervals = cap.frame_intervals_ms();
    if (intervals.size() < 9) return;  // too few neighbours to call any interval short
    // Its neighbours are the intervals after it; the polling period bounds the
    // jitter an ordinary first interval can show.
    std::vector<double> later(intervals.begin() + 1, intervals.begin() + std::min<std::size_t>(intervals.size(), 17));
    const double typical = percentile_sorted(sorted_copy(later), 50);
    const double poll = estimate_polling_period(intervals).period_ms;
    if (typical - intervals[0] <= poll) return;
    cap.rows[1].has_interval = false;
    cap.partial_first_line = cap.rows[1].line;
}

capture_health assess_health(const capture& cap, const std::vector<double>& intervals) {
    capture_health h;
    const std::size_t n = intervals.size();
    const polling_estimate poll = estimate_polling_period(intervals);
    h.polling_period_seen = poll.seen;
    h.polling_period_ms = poll.period_ms;
    h.partial_first_left_out = cap.partial_first_line != 0;

    // The largest stage of each interval's frame, to tell long frames from missed ones.
    std::vector<double> work;
    for (const frame_row& row : cap.rows)
        if (row.has_interval) work.push_back(largest_work_ms(row));

    std::size_t steady = 0, interval_index = 0;
    for (const frame_row& row : cap.rows) {
        if (!row.has_interval) continue;
        const std::size_t i = interval_index++;
        const double typical = neighbours_median(intervals, i, neighbour_reach);
        if (std::abs(intervals[i] - typical) <= poll.period_ms) ++steady;
        if (typical <= 0) continue;
        // A frame seen late makes its interval longer and the following ones
        // shorter by as much: what they fall short gives the time back.
        double span = intervals[i];
        for (std::size_t j = i + 1; j < n && j <= i + neighbour_reach && intervals[j] < typical; ++j)
            span -= typical - intervals[j];
        const double frames_spanned = std::round(span / typical);
        if (frames_spanned < 2) continue;
        // Two or more frames in one interval only if the frame seen did about as
        // much work as its neighbours: a stage that grew with the interval made
        // one long frame.
        const double grown = work[i] - neighbours_median(work, i, neighbour_reach);
        if (grown > 0.5 * (span - typical)) continue;
        const auto missed = static_cast<std::size_t>(frames_spanned) - 1;
        h.missed_frames += missed;
        h.missed_at.push_back({row.line, missed});
    }
    h.steady_share_pct = 100.0 * static_cast<double>(steady) / static_cast<double>(n);
    h.missed_frames_pct = 100.0 * static_cast<double>(h.missed_frames) / static_cast<double>(n + h.missed_frames);

    if (poll.seen)
        h.warnings.push_back("frames come about as fast as the recorder polls (every " + fixed(poll.period_ms, 2) +
                             " ms): frames between two polls are not seen, so the FPS reads low and missed frames "
                             "are undercounted");
    if (h.missed_frames_pct > missed_warning_pct)
        h.warnings.push_back("an estimated " + std::to_string(h.missed_frames) + " frames (" +
                             fixed(h.missed_frames_pct, 2) + " %) passed unseen between two polls");
    if (static_cast<double>(n) * 0.01 < fewest_tail_intervals)
        h.warnings.push_back(tail_warning("P99, P1 FPS and the 1% lows", 0.01, n));
    else if (static_cast<double>(n) * 0.001 < fewest_tail_intervals)
        h.warnings.push_back(tail_warning("P99.9, P0.1 FPS and the 0.1% lows", 0.001, n));
    return h;
}

}  // namespace frame_report
