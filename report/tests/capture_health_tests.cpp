#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <sstream>

#include "capture_health.h"
#include "frame_report/frame_report.h"
#include "test_support.h"

namespace frame_report {
namespace {

std::string capture_text(const std::vector<double>& intervals) {
    std::string text = std::string(capture_header) + "\n";
    double clock = 5;
    char line[128];
    for (std::size_t i = 0; i <= intervals.size(); ++i) {
        const double frame = i == 0 ? 0 : intervals[i - 1];
        clock += frame / 1000;
        std::snprintf(line, sizeof line, "%.4f,%.2f,2.00,1.00,3.00,1.00,1.00,4.00\n", clock, frame);
        text += line;
    }
    return text;
}

capture load_text(const std::string& text) {
    std::istringstream in(text);
    load_result r = parse_capture(in, "cap.csv");
    EXPECT_TRUE(r.ok()) << r.error->to_string();
    return r.data;
}

TEST(PollingPeriod, SeenWhenFramesComeAsFastAsThePolls) {
    // Frames faster than a 1.2 ms poll: most intervals are one poll, some two or three.
    std::vector<double> saturated;
    for (int i = 0; i < 300; ++i) saturated.push_back(i % 3 == 0 ? 2.41 : i % 7 == 0 ? 3.60 : 1.19 + (i % 5) * 0.01);
    const polling_estimate seen = estimate_polling_period(saturated);
    EXPECT_TRUE(seen.seen);
    EXPECT_NEAR(seen.period_ms, 1.2, 0.05);

    std::vector<double> steady;
    for (int i = 0; i < 300; ++i) steady.push_back(i % 2 ? 16.1 : 17.2);
    const polling_estimate hidden = estimate_polling_period(steady);
    EXPECT_FALSE(hidden.seen);
    EXPECT_EQ(hidden.period_ms, shortest_poll_wait_ms);
}

TEST(PartialFirstInterval, LeftOutOnlyWhenShorterByMoreThanAPoll) {
    struct Case {
        const char* what;
        double first;
        bool left_out;
    };
    const Case cases[] = {
        {"fresh recording at 60 fps", 6.21, true},
        {"an ordinary first interval", 16.40, false},
        {"short by just under a poll", 16.20, false},
    };
    for (const Case& c : cases) {
        std::vector<double> intervals(30, 16.67);
        intervals[0] = c.first;
        const capture cap = load_text(capture_text(intervals));
        EXPECT_EQ(cap.partial_first_line != 0, c.left_out) << c.what;
        EXPECT_EQ(cap.frame_intervals_ms().size(), c.left_out ? 29u : 30u) << c.what;
        const metrics m = compute_metrics(cap);
        EXPECT_EQ(m.health.partial_first_left_out, c.left_out) << c.what;
        EXPECT_EQ(m.frame_time_ms.min, c.left_out ? 16.67 : c.first) << c.what;
        EXPECT_EQ(m.stutter_count, 0u) << c.what;
    }
}

TEST(MissedFrames, AnIntervalOfTwoOrdinaryFramesWhoseFrameDidLittleWork) {
    std::vector<double> intervals(2000, 16.67);
    intervals[500] = 33.34;   // two frames, one unseen
    intervals[900] = 50.00;   // three frames
    intervals[1300] = 20.00;  // late, not two frames
    capture cap = load_text(capture_text(intervals));
    metrics m = compute_metrics(cap);
    EXPECT_EQ(m.health.missed_frames, 3u);
    EXPECT_NEAR(m.health.missed_frames_pct, 100.0 * 3 / 2003, 1e-9);
    EXPECT_NEAR(m.health.steady_share_pct, 100.0 * 1997 / 2000, 1e-9);
    ASSERT_FALSE(m.health.warnings.empty());
    EXPECT_NE(m.health.warnings[0].find("3 frames"), std::string::npos) << m.health.warnings[0];
    // A frame whose own game thread took the whole interval is a long frame, not two.
    cap.rows[901].game_ms = 49.0;
    m = compute_metrics(cap);
    EXPECT_EQ(m.health.missed_frames, 1u);
}

TEST(MissedFrames, LateAndLongFramesAreNotMissedOnes) {
    struct Case {
        const char* what;
        double interval, next;  // at index 500 and 501 of 16.67 ms intervals
        double gpu;             // the frame's GPU time; its neighbours' is 4.00
        std::size_t missed;
    };
    const Case cases[] = {
        {"two frames, the next interval ordinary", 33.34, 16.67, 4.00, 1},
        {"two frames seen late, the next interval a little short", 35.00, 15.00, 4.00, 1},
        {"seen late, the next interval short by as much", 26.00, 7.34, 4.00, 0},
        {"seen late, the next interval short by less than half a frame", 26.00, 9.00, 4.00, 0},
        {"a frame half as long again, its GPU time grown with it", 25.00, 16.67, 12.33, 0},
        {"a frame twice as long, its GPU time grown with it", 33.34, 16.67, 20.67, 0},
        {"two frames, the frame seen a little heavier than its neighbours", 33.34, 16.67, 7.00, 1},
    };
    for (const Case& c : cases) {
        std::vector<double> intervals(1000, 16.67);
        intervals[500] = c.interval;
        intervals[501] = c.next;
        capture cap = load_text(capture_text(intervals));
        cap.rows[501].gpu_ms = c.gpu;
        const metrics m = compute_metrics(cap);
        EXPECT_EQ(m.health.missed_frames, c.missed) << c.what;
        if (c.missed) {
            ASSERT_EQ(m.health.missed_at.size(), 1u) << c.what;
            EXPECT_EQ(m.health.missed_at[0].line, cap.rows[501].line) << c.what;
            EXPECT_EQ(m.health.missed_at[0].frames, c.missed) << c.what;
        }
    }
}

TEST(HealthWarnings, TailFiguresOnFewIntervals) {
    struct Case {
        std::size_t intervals;
        const char* warning;  // "" for none
    };
    const Case cases[] = {{500, "P99, P1 FPS and the 1% lows rest on 5 of 500"},
                          {5000, "P99.9, P0.1 FPS and the 0.1% lows rest on 5 of 5000"},
                          {10000, ""}};
    for (const Case& c : cases) {
        const metrics m = compute_metrics(testing::capture_from_intervals(std::vector<double>(c.intervals, 10.0)));
        std::string all;
        for (const std::string& w : m.health.warnings) all += w + "\n";
        if (*c.warning)
            EXPECT_NE(all.find(c.warning), std::string::npos) << all;
        else
            EXPECT_EQ(all, "");
    }
}

std::vector<testing::model_frame> steady_frames(double fps, double seconds, double work_share) {
    const double length = 1000.0 / fps;
    return std::vector<testing::model_frame>(static_cast<std::size_t>(fps * seconds), {length, length * work_share});
}

// The mean of the slowest 1 % of the frames (at least one).
double worst_percent_mean(std::vector<double> frames) {
    std::sort(frames.begin(), frames.end(), std::greater<double>());
    const std::size_t count = std::max<std::size_t>(1, frames.size() / 100);
    return std::accumulate(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(count), 0.0) /
           static_cast<double>(count);
}

bool any_warning_has(const metrics& m, const char* text) {
    for (const std::string& w : figure_warnings(m))
        if (w.find(text) != std::string::npos) return true;
    return false;
}

// Known frame sequences through the recorder's model: the figures over the
// game's frames come out as the game's own, within what one poll can blur.
TEST(RecorderModel, FiguresMatchTheGamesFrames) {
    struct Case {
        const char* what;
        std::vector<testing::model_frame> frames;
        testing::recorder_model model;
        bool hole;  // the time the recorder did not see is stated
    };
    std::vector<testing::model_frame> hitches = steady_frames(144, 20, 0.7);
    for (std::size_t i = 200; i < hitches.size(); i += 400) hitches[i] = {35.0, 33.0};  // the game thread's hitch
    testing::recorder_model late;
    late.late_every = 997;  // now and then a poll 15 ms late: two frames pass unseen
    late.late_by_ms = 15;
    // A loaded machine: a frame every one or two polls, about as often one as two.
    testing::recorder_model slow_polls, slower_polls;
    slow_polls.poll_ms = 1.4;
    slower_polls.poll_ms = 1.5;  // two polls last one and a half frames
    testing::recorder_model held_off;
    held_off.held_off_from_ms = 4000;
    held_off.held_off_to_ms = 5800;
    const Case cases[] = {
        {"steady 60 fps", steady_frames(60, 20, 0.7), {}, false},
        {"144 fps with hitches whose stage grows", hitches, {}, false},
        {"144 fps, late polls", steady_frames(144, 20, 0.7), late, false},
        {"500 fps, polls every 1.4 ms", steady_frames(500, 10, 0.75), slow_polls, false},
        {"500 fps, polls every 1.5 ms", steady_frames(500, 10, 0.75), slower_polls, false},
        {"500 fps, the recorder held off for 1.8 s", steady_frames(500, 10, 0.75), held_off, true},
        {"60 fps, the recorder held off for 1.8 s", steady_frames(60, 20, 0.7), held_off, true},
    };
    for (const Case& c : cases) {
        std::vector<double> lengths;
        for (const testing::model_frame& f : c.frames) lengths.push_back(std::round(f.length_ms * 100) / 100);
        const capture truth_capture = testing::capture_of_long_frames(lengths);
        const metrics truth = compute_metrics(truth_capture);
        const capture recorded = testing::record_through_model(c.frames, c.model);
        const metrics m = compute_metrics(recorded);
        const double poll = c.model.poll_ms + c.model.jitter_ms;
        EXPECT_NEAR(m.average_fps, truth.average_fps, 0.02 * truth.average_fps) << c.what;
        EXPECT_NEAR(m.frame_time_ms.p99, truth.frame_time_ms.p99, poll) << c.what;
        EXPECT_NEAR(m.frame_time_ms.max, truth.frame_time_ms.max, poll) << c.what;
        EXPECT_NEAR(worst_percent_mean(game_frame_times(recorded)), worst_percent_mean(lengths), poll) << c.what;
        EXPECT_EQ(!m.health.unseen.empty(), c.hole) << c.what;
        EXPECT_EQ(any_warning_has(m, "saw nothing for 1.8"), c.hole) << c.what;
        if (c.hole) {
            EXPECT_TRUE(m.health.unreliable) << c.what;
        }
    }
    // A steady game shows no missed frames at all.
    const metrics steady = compute_metrics(testing::record_through_model(steady_frames(60, 20, 0.7), {}));
    EXPECT_TRUE(figure_warnings(steady).empty()) << figure_warnings(steady).front();
    // Frames as fast as the polls: the FPS is a lower bound, and every output is told.
    const metrics saturated = compute_metrics(testing::record_through_model(steady_frames(1000, 5, 0.75), {}));
    EXPECT_TRUE(saturated.health.at_polls_limit);
    EXPECT_TRUE(any_warning_has(saturated, "lower bound"));
    EXPECT_NE(short_summary(saturated).find("lower bound"), std::string::npos) << short_summary(saturated);
}

// A game that stalls and then runs the frames it owes back to back leaves the
// same rows as frames the recorder missed while the game ran evenly: the
// figures split the interval evenly, and the warning names the other reading.
TEST(RecorderModel, AStallTheGameCaughtUpOnIsNamedBesideTheEvenSplit) {
    std::vector<testing::model_frame> stalls = steady_frames(144, 20, 0.7);
    for (std::size_t i = 200; i + 6 < stalls.size(); i += 400) {
        stalls[i] = {45.0, 4.9};  // waiting, not working: no stage grows
        for (std::size_t j = 1; j <= 5; ++j) stalls[i + j] = {0.05, 0.04};
    }
    const metrics m = compute_metrics(testing::record_through_model(stalls, {}));
    ASSERT_GT(m.health.missed_frames, 0u);
    ASSERT_TRUE(m.uncorrected);
    EXPECT_GE(m.uncorrected->frame_time_ms.max, 45.0);
    EXPECT_LT(m.frame_time_ms.max, 45.0);
    EXPECT_GE(m.health.longest_missed_interval_ms, 45.0);
    EXPECT_TRUE(any_warning_has(m, "spread evenly over their intervals (the longest 4"));
    EXPECT_TRUE(any_warning_has(m, "had the game stalled there and caught up"));

    // Time the recorder did not see is stated as such, not as a possible stall.
    testing::recorder_model held_off;
    held_off.held_off_from_ms = 4000;
    held_off.held_off_to_ms = 5800;
    const metrics hole = compute_metrics(testing::record_through_model(steady_frames(60, 20, 0.7), held_off));
    EXPECT_TRUE(any_warning_has(hole, "saw nothing for 1.8"));
    EXPECT_FALSE(any_warning_has(hole, "stalled"));
}

TEST(RecorderModel, ACaptureThatIsAllHoleStillReports) {
    testing::recorder_model starved;
    starved.held_off_from_ms = 100;
    starved.held_off_to_ms = 9900;
    const metrics m = compute_metrics(testing::record_through_model(steady_frames(60, 10, 0.7), starved));
    EXPECT_TRUE(m.health.unreliable);
    EXPECT_TRUE(any_warning_has(m, "unreliable capture"));
    EXPECT_NEAR(m.average_fps, 60, 0.02 * 60);
    EXPECT_NE(metrics_json(m, {}).find("\"unseen_at\""), std::string::npos);
}

TEST(HealthSection, InTheTableAndTheJson) {
    std::vector<double> intervals(30, 16.67);
    intervals[0] = 6.21;
    const capture cap = load_text(capture_text(intervals));
    const metrics m = compute_metrics(cap);
    const std::string table = text_table(m);
    EXPECT_LT(table.find("Capture health"), table.find("Metric"));
    EXPECT_NE(table.find("Partial first interval left out"), std::string::npos);
    EXPECT_NE(table.find("warning: P99"), std::string::npos) << table;
    const std::string json = metrics_json(m, cap.warnings);
    EXPECT_NE(json.find("\"health\""), std::string::npos);
    EXPECT_NE(json.find("\"partial_first_left_out\": 1"), std::string::npos) << json;
    EXPECT_NE(json.find("\"missed_frames_at\": []"), std::string::npos) << json;
}

}  // namespace
}  // namespace frame_report
