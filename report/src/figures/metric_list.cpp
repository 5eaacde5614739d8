#include "frame_report/metric_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "number_format.h"

namespace frame_report {

bool is_health_key(const std::string& key) { return key.rfind("health.", 0) == 0; }

bool is_frame_figure_key(const std::string& key) {
    for (const char* prefix : {"game_frames", "fps.", "frame_time_ms.", "stutter.", "time_below_fps.", "frame_to_frame."})
        if (key.rfind(prefix, 0) == 0) return true;
    return false;
}

bool health_key_applies(const std::string& key, const capture_health& health) {
    const bool about_presents = key.rfind("health.dropped_presents", 0) == 0;
    return is_health_key(key) && about_presents == health.present_based;
}

std::vector<metric_entry> list_metrics(const metrics& m) {
    auto count = [](std::size_t n) { return static_cast<double>(n); };
    std::vector<metric_entry> list = {
        {"frames", "Frames", "", count(m.frames), 0},
        {"intervals", "Frame intervals", "", count(m.intervals), 0},
        {"torn_rows", "Torn rows left out", "", count(m.torn_rows), 0},
        {"game_frames", "Game frames counted (intervals + missed)", "", count(m.game_frames), 0},
        {"duration_s", "Duration", "s", m.duration_s, 3},
        {"fps.average", "Average FPS (game frames / time)", "fps", m.average_fps, 2},
        {"fps.p1", "P1 FPS (1000 / P99 frame time)", "fps", m.p1_fps, 2},
        {"fps.p0_1", "P0.1 FPS (1000 / P99.9 frame time)", "fps", m.p0_1_fps, 2},
        {"fps.low_1pct_avg", "1% low FPS, average (1000 / mean of times >= P99)", "fps", m.low_1pct_fps, 2},
        {"fps.low_0_1pct_avg", "0.1% low FPS, average (1000 / mean of times >= P99.9)", "fps", m.low_0_1pct_fps, 2},
        {"fps.low_1pct_integral", "1% low FPS, integral (slowest 1% of the time)", "fps", m.low_1pct_integral_fps, 2},
        {"fps.low_0_1pct_integral", "0.1% low FPS, integral (slowest 0.1% of the time)", "fps",
         m.low_0_1pct_integral_fps, 2},
        {"frame_time_ms.mean", "Frame time mean", "ms", m.frame_time_ms.mean, 2},
        {"frame_time_ms.median", "Frame time median", "ms", m.frame_time_ms.median, 2},
        {"frame_time_ms.min", "Frame time min", "ms", m.frame_time_ms.min, 2},
        {"frame_time_ms.max", "Frame time max", "ms", m.frame_time_ms.max, 2},
        {"frame_time_ms.stddev", "Frame time std deviation", "ms", m.frame_time_ms.stddev, 2},
        {"frame_time_ms.p95", "Frame time P95", "ms", m.frame_time_ms.p95, 2},
        {"frame_time_ms.p99", "Frame time P99", "ms", m.frame_time_ms.p99, 2},
        {"frame_time_ms.p99_9", "Frame time P99.9", "ms", m.frame_time_ms.p99_9, 2},
        {"stutter.window_frames", "Stutter moving-average window", "", count(m.stutter_window), 0, true},
        {"stutter.count", "Stutters", "", count(m.stutter_count), 0},
        {"stutter.time_share_pct", "Stutter share of time", "%", m.stutter_time_share_pct, 2},
    };
    for (const time_below_fps& t : m.time_below) {
        const std::string fps = fixed(t.fps, t.fps == std::floor(t.fps) ? 0 : 2);
        std::string key = "fps" + fps;  // a bare number would make the JSON pointer an array index
        std::replace(key.begin(), key.end(), '.', '_');
        list.push_back({"time_below_fps." + key + ".seconds", "Time in frames below " + fps + " FPS", "s", t.seconds, 3});
        list.push_back({"time_below_fps." + key + ".pct", "Share of time below " + fps + " FPS", "%", t.pct, 2});
    }
    const frame_to_frame& v = m.variation;
    list.push_back({"frame_to_frame.mean_abs_diff_ms", "Frame-to-frame change, mean", "ms", v.mean_abs_diff_ms, 2});
    list.push_back({"frame_to_frame.above_4ms_pct", "Frame-to-frame changes above 4 ms", "%", v.above_4ms_pct, 2});
    list.push_back({"frame_to_frame.above_8ms_pct", "Frame-to-frame changes above 8 ms", "%", v.above_8ms_pct, 2});
    list.push_back({"frame_to_frame.above_12ms_pct", "Frame-to-frame changes above 12 ms", "%", v.above_12ms_pct, 2});
    for (std::size_t c = 0; c < component_count; ++c) {
        const std::string name = component_name(static_cast<component>(c));
        const std::string label = component_label(static_cast<component>(c));
        const component_stats& s = m.components[c];
        list.push_back({"components_ms." + name + ".mean", label + " mean", "ms", s.mean, 2});
        list.push_back({"components_ms." + name + ".median", label + " median", "ms", s.median, 2});
        list.push_back({"components_ms." + name + ".p99", label + " P99", "ms", s.p99, 2});
    }
    list.push_back({"limiter_pct.game", "Limited by game thread", "%", m.limited_by_game_pct, 1});
    list.push_back({"limiter_pct.render", "Limited by render thread (draw)", "%", m.limited_by_render_pct, 1});
    list.push_back({"limiter_pct.gpu", "Limited by GPU", "%", m.limited_by_gpu_pct, 1});
    list.push_back({"limiter_pct.waiting", "Waiting (frame cap or sync)", "%", m.limited_by_waiting_pct, 1});

    const capture_health& h = m.health;
    const double not_seen = std::numeric_limits<double>::quiet_NaN();
    list.push_back({"health.polling_period_ms", "Polling period (seen or probed)", "ms",
                    h.period_source != poll_period_source::assumed && !h.present_based ? h.polling_period_ms : not_seen, 2});
    list.push_back({"health.missed_frames_est", "Missed frames (estimate)", "",
                    h.present_based ? not_seen : count(h.missed_frames), 0});
    list.push_back({"health.missed_frames_pct", "Missed frames share", "%", h.missed_frames_pct, 2});
    list.push_back({"health.steady_share_pct", "Intervals within one poll of their neighbours' median", "%",
                    h.steady_share_pct, 1});
    list.push_back({"health.partial_first_left_out", "Partial first interval left out", "",
                    h.present_based ? not_seen : h.partial_first_left_out ? 1.0 : 0.0, 0});
    // The polling figures do not apply to another tool's file.
    const auto polled = [&](double value) { return h.present_based ? not_seen : value; };
    list.push_back({"health.unseen_s", "Time the recorder did not see", "s", polled(h.unseen_ms / 1000.0), 3});
    list.push_back({"health.unseen_pct", "Share of time the recorder did not see", "%", polled(h.unseen_pct), 2});
    list.push_back({"health.unreliable", "Unreliable capture", "", polled(h.unreliable ? 1.0 : 0.0), 0});
    list.push_back({"health.at_polls_limit", "Frames at the polls' limit (FPS a lower bound)", "",
                    polled(h.at_polls_limit ? 1.0 : 0.0), 0});
    // Another tool's file: its presents never displayed (n/a for the recorder's captures, or without a display column).
    const bool display_known = h.present_based && !h.display_column.empty();
    list.push_back({"health.dropped_presents", "Presents never displayed (dropped)", "",
                    display_known ? count(h.dropped_presents) : not_seen, 0});
    list.push_back({"health.dropped_presents_pct", "Presents never displayed, share", "%",
                    display_known ? h.dropped_presents_pct : not_seen, 2});
    return list;
}

}  // namespace frame_report
