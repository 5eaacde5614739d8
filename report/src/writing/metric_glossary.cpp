#include "metric_glossary.h"

#include <map>
#include <utility>

namespace frame_report {

namespace {

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The engine's figures by CSV column, as the report's names table gives them.
const std::map<std::string, std::string>& column_meanings() {
    static const std::map<std::string, std::string> meanings = {
        {"game", "the time the engine's game thread spent on the frame"},
        {"game_cp", "the part of the game thread's time that the rest of the frame waited on (critical path)"},
        {"draw", "the time the render thread spent turning the frame into drawing commands"},
        {"draw_cp", "the part of the render thread's time that the rest of the frame waited on (critical path)"},
        {"rhit", "the time of the thread that hands the drawing commands to the graphics interface"},
        {"gpu", "the time the GPU took for the frame"},
    };
    return meanings;
}

const std::map<std::string, std::string>& fixed_definitions() {
    static const std::map<std::string, std::string> definitions = {
        {"frames", "Rows of the capture that were kept (not torn): each is a frame the recorder saw."},
        {"intervals", "Frame intervals: the time from each kept frame to the one before it. Usually frames - 1."},
        {"torn_rows", "Rows left out because the recorder read them while they were being written; the warnings name "
                      "their lines."},
        {"duration_s", "The sum of the frame intervals, in seconds: the time the figures cover (not the clock's span)."},
        {"game_frames", "The game's frames the figures count: every interval, plus the frames the health rule finds "
                        "the recorder missed inside them."},
        {"fps.average", "The game's frames divided by their total time: 1000 x game frames / sum of intervals (ms). "
                        "Never the mean of per-frame FPS, which slow frames would barely move."},
        {"fps.p1", "1000 / the P99 frame time: the frame rate that 99 % of the intervals reach."},
        {"fps.p0_1", "1000 / the P99.9 frame time: the frame rate that 99.9 % of the intervals reach."},
        {"fps.low_1pct_avg", "The 1 % low as an average: 1000 / the mean of the intervals at or above P99, the slowest "
                             "1 % of the frames."},
        {"fps.low_0_1pct_avg", "The 0.1 % low as an average: 1000 / the mean of the intervals at or above P99.9, the "
                               "slowest 0.1 % of the frames."},
        {"fps.low_1pct_integral", "The 1 % low of the time: take the intervals from the slowest down until they add up "
                                  "to 1 % of all frame time; 1000 / the last one taken."},
        {"fps.low_0_1pct_integral", "The 0.1 % low of the time: take the intervals from the slowest down until they "
                                    "add up to 0.1 % of all frame time; 1000 / the last one taken."},
        {"frame_time_ms.mean", "The mean frame interval: their sum / n."},
        {"frame_time_ms.median", "P50 of the frame intervals: half of them are shorter, half longer."},
        {"frame_time_ms.min", "The shortest frame interval."},
        {"frame_time_ms.max", "The longest frame interval."},
        {"frame_time_ms.stddev", "How far the intervals spread around their mean: the population standard deviation "
                                 "(divides by n)."},
        {"frame_time_ms.p95", "95 % of the frame intervals are at or below it (percentile R-7: linear between the "
                              "closest ranks)."},
        {"frame_time_ms.p99", "99 % of the frame intervals are at or below it (percentile R-7: linear between the "
                              "closest ranks)."},
        {"frame_time_ms.p99_9", "99.9 % of the frame intervals are at or below it (percentile R-7: linear between the "
                                "closest ranks)."},
        {"stutter.window_frames", "W, the frames the stutter rule averages over: the square root of the mean frame "
                                  "time (ms) x 10, rounded down. A setting drawn from the data, not a result."},
        {"stutter.count", "Intervals longer than 2.5 x the mean of the up to W intervals just before them."},
        {"stutter.time_share_pct", "The time spent in stutter intervals, as a share of all frame time."},
        {"frame_to_frame.mean_abs_diff_ms", "The mean difference between each interval and the one before it: how "
                                            "much the pacing jumps from frame to frame."},
        {"limiter_pct.game", "Frames held back by the game thread: its time is the largest of game thread, render "
                             "thread and GPU and fills at least 85 % of the typical interval around the frame."},
        {"limiter_pct.render", "Frames held back by the render thread: its time is the largest of game thread, render "
                               "thread and GPU and fills at least 85 % of the typical interval around the frame."},
        {"limiter_pct.gpu", "Frames held back by the GPU: its time is the largest of game thread, render thread and "
                            "GPU and fills at least 85 % of the typical interval around the frame."},
        {"limiter_pct.waiting", "Frames that none of game thread, render thread and GPU fills to 85 % of the typical "
                                "interval: the frame waited on a frame cap, vertical sync or something else."},
        {"health.polling_period_ms", "How often the recorder polls: seen in the intervals (a dense cluster of short "
                                     "ones) or probed on the capturing machine; n/a when neither."},
        {"health.missed_frames_est", "Frames the recorder likely never saw: an interval about k times as long as its "
                                     "neighbours whose frame did no more work than theirs holds k - 1 unseen frames."},
        {"health.missed_frames_pct", "The missed frames as a share of the intervals and the missed frames together."},
        {"health.steady_share_pct", "The share of intervals within one polling period of the median of their "
                                    "neighbours (8 on each side)."},
        {"health.partial_first_left_out", "1 when the first interval ran from the recorder's first poll rather than "
                                          "from a frame's start and was left out of every figure."},
        {"health.unseen_s", "Time in which the recorder saw nothing although the game ran on: long intervals that "
                            "hold missed frames, added up."},
        {"health.unseen_pct", "The time the recorder did not see, as a share of all frame time."},
        {"health.unreliable", "1 when the unseen time or the missed frames pass the report's thresholds: the figures "
                              "rest on estimates; record again."},
        {"health.at_polls_limit", "1 when frames come about as fast as the recorder polls: frames between two polls "
                                  "go unseen, so the FPS figures are a lower bound."},
        {"health.dropped_presents", "Another tool's file: presents it says were never displayed (Dropped = 1, or no "
                                    "display time); n/a for the recorder's captures and files that say nothing of "
                                    "display."},
        {"health.dropped_presents_pct", "Those presents as a share of the rows read."},
    };
    return definitions;
}

// "fps60" -> "60", "fps75_50" -> "75.50"
std::string rate_of(const std::string& key_part) {
    std::string rate = key_part.substr(3);
    for (char& c : rate)
        if (c == '_') c = '.';
    return rate;
}

}  // namespace

const std::vector<std::string>& metric_group_titles() {
    static const std::vector<std::string> titles = {
        "Frame rate",    "Frame time", "Stutters and thresholds", "Frame-to-frame change", "Engine threads",
        "Limiter",       "Capture health", "Other figures"};
    return titles;
}

const std::string& metric_group_of(const std::string& key) {
    static const std::pair<const char*, std::size_t> prefixes[] = {
        {"frames", 0},         {"intervals", 0},       {"game_frames", 0}, {"duration_s", 0},  {"fps.", 0},
        {"frame_time_ms.", 1}, {"stutter.", 2},        {"time_below_fps.", 2}, {"frame_to_frame.", 3},
        {"components_ms.", 4}, {"limiter_pct.", 5},    {"torn_rows", 6},   {"health.", 6},
    };
    const std::vector<std::string>& titles = metric_group_titles();
    for (const auto& [prefix, group] : prefixes)
        if (key == prefix || (ends_with(prefix, ".") && starts_with(key, prefix))) return titles[group];
    return titles.back();
}

std::string metric_definition(const std::string& key) {
    const auto& fixed = fixed_definitions();
    if (const auto it = fixed.find(key); it != fixed.end()) return it->second;

    if (starts_with(key, "time_below_fps.")) {  // time_below_fps.fpsF.seconds / .pct
        const std::size_t dot = key.find('.', 15);
        if (dot == std::string::npos || !starts_with(key.substr(15), "fps")) return {};
        const std::string rate = rate_of(key.substr(15, dot - 15)), what = key.substr(dot + 1);
        const std::string frames = "frames slower than " + rate + " FPS (intervals longer than 1000 / " + rate + " ms)";
        if (what == "seconds") return "The time spent in " + frames + ", in seconds.";
        if (what == "pct") return "The time spent in " + frames + ", as a share of all frame time.";
        return {};
    }
    if (starts_with(key, "frame_to_frame.above_")) {  // frame_to_frame.above_4ms_pct
        const std::string step = key.substr(21, key.find("ms_pct") - 21);
        return "The share of successive intervals that differ by more than " + step + " ms.";
    }
    if (starts_with(key, "components_ms.")) {  // components_ms.C.mean / .median / .p99
        const std::size_t dot = key.find('.', 14);
        if (dot == std::string::npos) return {};
        const auto column = column_meanings().find(key.substr(14, dot - 14));
        if (column == column_meanings().end()) return {};
        const std::string stat = key.substr(dot + 1);
        const std::string of = stat == "mean" ? "The mean" : stat == "median" ? "The median" : stat == "p99" ? "P99" : "";
        if (of.empty()) return {};
        return of + " over all kept rows of " + column->second + " (column " + column->first + ").";
    }
    return {};
}

}  // namespace frame_report
