#include "frame_report/metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "capture_health.h"
#include "exact_sum.h"
#include "game_frames.h"
#include "poll_blur.h"
#include "present_health.h"
#include "statistics.h"
#include "time_figures.h"

namespace frame_report {

namespace {

frame_time_stats describe_frame_times(const std::vector<double>& intervals, const std::vector<double>& sorted) {
    frame_time_stats s;
    s.mean = mean_of(intervals);
    s.median = percentile_sorted(sorted, 50);
    s.min = sorted.front();
    s.max = sorted.back();
    s.stddev = population_stddev(intervals);
    s.p95 = percentile_sorted(sorted, 95);
    s.p99 = percentile_sorted(sorted, 99);
    s.p99_9 = percentile_sorted(sorted, 99.9);
    return s;
}

// "x% low" as an average: 1000 / mean of the frame times at or above the threshold.
double low_average_fps(const std::vector<double>& sorted, double threshold_ms) {
    double sum = 0;
    std::size_t count = 0;
    for (double v : sorted)
        if (v >= threshold_ms) sum += v, ++count;
    return 1000.0 / (sum / static_cast<double>(count));
}

// W = floor(sqrt(mean) * 10) = floor(sqrt(sum_ns / (n * 10^4))), in integers
// when the intervals are whole nanoseconds, so a mean of exactly 16.00 gives 40.
std::size_t stutter_window_for(const std::vector<double>& intervals, double mean_ms) {
    if (const auto ns = whole_nanoseconds(intervals)) {
        wide_int sum = 0;
        for (std::int64_t v : *ns) sum += v;
        const auto quotient = static_cast<std::uint64_t>(sum / (static_cast<wide_int>(ns->size()) * 10000));
        return std::max<std::size_t>(1, integer_sqrt(quotient));
    }
    const double window = std::floor(std::sqrt(mean_ms) * 10.0);
    if (!(window >= 1)) return 1;
    // Converting a double beyond size_t's range is undefined; such a window spans every interval anyway.
    if (window >= 18446744073709551615.0) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(window);
}

// x is a stutter when x > 2.5 * window_sum / preceding, i.e. 2 * x * preceding > 5 * window_sum.
template <typename Value, typename Sum>
bool exceeds_window(Value x, Sum window_sum, std::size_t preceding) {
    return static_cast<Sum>(x) * 2 * static_cast<Sum>(preceding) > 5 * window_sum;
}

// Interval i is compared with the mean of the up to `window` intervals before
// it; the first interval has nothing before it and is never a stutter. Whole
// nanoseconds keep the window's sum exact however long the capture.
template <typename Value, typename Sum>
void find_stutters(const std::vector<Value>& values, const std::vector<double>& intervals, std::size_t window,
                   metrics& m) {
    Sum window_sum = 0;
    double stutter_ms = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t preceding = i < window ? i : window;
        if (preceding > 0 && exceeds_window<Value, Sum>(values[i], window_sum, preceding)) {
            ++m.stutter_count;
            stutter_ms += intervals[i];
        }
        window_sum += values[i];
        if (i >= window) window_sum -= values[i - window];
    }
    const double total_ms = std::accumulate(intervals.begin(), intervals.end(), 0.0);
    // With no time at all there is no share to speak of.
    m.stutter_time_share_pct =
        total_ms > 0 ? 100.0 * stutter_ms / total_ms : std::numeric_limits<double>::quiet_NaN();
}

void count_stutters(const std::vector<double>& intervals, metrics& m) {
    if (const auto ns = whole_nanoseconds(intervals))
        find_stutters<std::int64_t, wide_int>(*ns, intervals, m.stutter_window, m);
    else
        find_stutters<double, double>(intervals, intervals, m.stutter_window, m);
}

double component_value(const frame_row& row, component c) {
    switch (c) {
        case component::game: return row.game_ms;
        case component::game_cp: return row.game_cp_ms;
        case component::draw: return row.draw_ms;
        case component::draw_cp: return row.draw_cp_ms;
        case component::rhit: return row.rhit_ms;
        case component::gpu: return row.gpu_ms;
    }
    return 0;
}

void share_limiters(const capture& cap, metrics& m) {
    std::size_t counts[4] = {0, 0, 0, 0};
    const std::vector<frame_limiter> verdicts = frame_limiters(cap);
    for (frame_limiter l : verdicts) ++counts[static_cast<std::size_t>(l)];
    const double total = static_cast<double>(verdicts.size());
    auto share = [&](frame_limiter l) { return 100.0 * static_cast<double>(counts[static_cast<std::size_t>(l)]) / total; };
    m.limited_by_game_pct = share(frame_limiter::game);
    m.limited_by_render_pct = share(frame_limiter::render);
    m.limited_by_gpu_pct = share(frame_limiter::gpu);
    m.limited_by_waiting_pct = share(frame_limiter::waiting);
}

}  // namespace

const char* component_name(component c) {
    static const char* const names[component_count] = {"game", "game_cp", "draw", "draw_cp", "rhit", "gpu"};
    return names[static_cast<std::size_t>(c)];
}

const char* component_label(component c) {
    static const char* const labels[component_count] = {
        "game thread (game)",   "game thread, critical path (game_cp)", "render thread (draw)",
        "render thread, critical path (draw_cp)", "RHI thread (rhit)", "GPU (gpu)"};
    return labels[static_cast<std::size_t>(c)];
}

namespace {

// Every figure over the frames: average FPS, frame times, lows, time below
// the FPS levels, frame-to-frame change and stutters.
// Returns the frames sorted, for the figures read from them afterwards.
std::vector<double> describe_frames(const std::vector<double>& frames, const metric_options& options, metrics& m) {
    const double total_ms = std::accumulate(frames.begin(), frames.end(), 0.0);
    m.duration_s = total_ms / 1000.0;
    m.average_fps = static_cast<double>(frames.size()) / m.duration_s;

    std::vector<double> sorted = sorted_copy(frames);  // not const: returned by move
    m.frame_time_ms = describe_frame_times(frames, sorted);
    m.p1_fps = 1000.0 / m.frame_time_ms.p99;
    m.p0_1_fps = 1000.0 / m.frame_time_ms.p99_9;
    m.low_1pct_fps = low_average_fps(sorted, m.frame_time_ms.p99);
    m.low_0_1pct_fps = low_average_fps(sorted, m.frame_time_ms.p99_9);
    m.low_1pct_integral_fps = integral_low_fps(sorted, total_ms, 0.01);
    m.low_0_1pct_integral_fps = integral_low_fps(sorted, total_ms, 0.001);
    m.time_below = time_below(frames, options.below_fps);
    m.variation = successive_differences(frames);

    m.stutter_window = stutter_window_for(frames, m.frame_time_ms.mean);
    m.stutter_count = 0;
    count_stutters(frames, m);
    return sorted;
}

// The mean of the weight at or above a value, as the lows' mean of the frames at or above it.
double mean_from(const grid_distribution& d, double threshold_ms, double highest_ms) {
    double sum = 0, weight = 0;
    for (std::size_t j = 0; j < d.at_ms.size(); ++j)
        if (d.at_ms[j] >= threshold_ms) sum += d.weight[j] * d.at_ms[j], weight += d.weight[j];
    return weight > 0 ? std::min(highest_ms, sum / weight) : threshold_ms;
}

// The percentiles over the frames, and the figures read from them, with the
// polls' blur taken out (README.md); everything else stays as observed.
void take_out_poll_blur(const std::vector<double>& sorted, double period_ms, metrics& m) {
    const grid_distribution d = unblurred_frame_times(sorted, period_ms);
    const double lowest = sorted.front(), highest = sorted.back();
    frame_time_stats& t = m.frame_time_ms;
    t.p95 = unblurred_percentile(d, 95, lowest, highest);
    t.p99 = unblurred_percentile(d, 99, lowest, highest);
    t.p99_9 = unblurred_percentile(d, 99.9, lowest, highest);
    m.p1_fps = 1000.0 / t.p99;
    m.p0_1_fps = 1000.0 / t.p99_9;
    m.low_1pct_fps = 1000.0 / mean_from(d, t.p99, highest);
    m.low_0_1pct_fps = 1000.0 / mean_from(d, t.p99_9, highest);
}

// The step the values are written in: 0.01 ms for the recorder's files; for
// other tools' files the finest decimal any interval uses.
double resolution_of(const capture& cap, const std::vector<double>& intervals) {
    if (cap.format == "frame_record") return 0.01;
    double step = 1;
    for (double v : intervals) {
        while (step > 1e-6 && std::abs(v / step - std::nearbyint(v / step)) > 1e-6) step /= 10;
    }
    return step;
}

}  // namespace

frame_split game_frame_split(const capture& cap, const metric_options& options) {
    const std::vector<double> intervals = cap.frame_intervals_ms();
    frame_split split{std::vector<std::size_t>(intervals.size(), 1), intervals};
    if (!intervals.empty() && cap.format == "frame_record") assess_health(cap, intervals, options, split);
    return split;
}

std::vector<double> game_frame_times(const capture& cap, const metric_options& options) {
    const frame_split split = game_frame_split(cap, options);
    return game_frames(split.length_ms, split.frames);
}

metrics compute_metrics(const capture& cap, const metric_options& options) {
    metrics m;
    m.source = cap.source;
    m.format = cap.format;
    m.timeline = cap.timeline;
    m.frames = cap.rows.size();
    m.torn_rows = cap.torn_lines.size();

    const std::vector<double> intervals = cap.frame_intervals_ms();
    m.intervals = intervals.size();
    if (intervals.empty()) return m;
    m.resolution_ms = resolution_of(cap, intervals);

    // Another tool's file holds every present: its health is what the file says
    // of them, and each interval is one frame.
    frame_split split{std::vector<std::size_t>(intervals.size(), 1), intervals};
    if (cap.format == "frame_record")
        m.health = assess_health(cap, intervals, options, split);
    else
        m.health = assess_present_health(cap, intervals);
    const std::vector<double> frames =
        m.health.missed_frames == 0 ? intervals : game_frames(split.length_ms, split.frames);
    m.game_frames = frames.size();
    const std::vector<double> sorted = describe_frames(frames, options, m);
    // Only the recorder polls: other tools' files hold each present's own time.
    // The blur is that of polls that came within a period of each frame; where
    // the recorder missed frames or frames come as fast as the polls, it was
    // held off longer, and taking the blur out makes the figures no truer.
    if (cap.format == "frame_record") {
        m.without_poll_correction = std::make_shared<metrics>(m);
        if (m.health.missed_frames_pct <= missed_frames_warning_pct && !m.health.at_polls_limit) {
            take_out_poll_blur(sorted, m.health.polling_period_ms, m);
            m.poll_blur_taken_out = true;
        }
    }
    if (m.health.missed_frames != 0) {
        auto as_recorded = std::make_shared<metrics>();
        as_recorded->source = m.source;
        as_recorded->game_frames = intervals.size();
        describe_frames(intervals, options, *as_recorded);
        m.uncorrected = std::move(as_recorded);
    } else {
        m.uncorrected = m.without_poll_correction;
    }
    // A sampled log's rows do not add up to its length: its clock gives it.
    if (cap.sample_period_ms > 0) m.duration_s = cap.rows.back().clock_s - cap.rows.front().clock_s;

    const double unknown = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t c = 0; c < component_count; ++c) {
        if (!cap.has_timing[c]) {  // another tool's capture: the engine's timings are not in it
            m.components[c] = {unknown, unknown, unknown};
            continue;
        }
        std::vector<double> values;
        values.reserve(cap.rows.size());
        for (const frame_row& row : cap.rows) values.push_back(component_value(row, static_cast<component>(c)));
        const double mean = mean_of(values);  // before the values are reordered
        const double median = percentile_in_place(values.data(), values.size(), 50);
        m.components[c] = {mean, median, percentile_in_place(values.data(), values.size(), 99)};
    }
    const auto has = [&](component c) { return cap.has_timing[static_cast<std::size_t>(c)]; };
    if (has(component::game) && has(component::draw) && has(component::gpu))
        share_limiters(cap, m);
    else
        m.limited_by_game_pct = m.limited_by_render_pct = m.limited_by_gpu_pct = m.limited_by_waiting_pct = unknown;
    return m;
}

}  // namespace frame_report
