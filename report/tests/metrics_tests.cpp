#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "frame_report/metrics.h"
#include "test_support.h"

namespace frame_report {
namespace {

metrics hand_made_metrics() {
    std::istringstream in(testing::hand_made_capture_text());
    const load_result result = parse_capture(in, "hand.csv");
    EXPECT_TRUE(result.ok());
    return compute_metrics(result.data);
}

// Intervals 10,10,10,10,40,10,10,20,10,10 ms; sorted: eight 10s, 20, 40.
TEST(HandMadeCapture, FrameTimeStatistics) {
    const metrics m = hand_made_metrics();
    EXPECT_EQ(m.frames, 11u);
    EXPECT_EQ(m.intervals, 10u);
    EXPECT_EQ(m.torn_rows, 1u);
    EXPECT_NEAR(m.duration_s, 0.140, 1e-12);
    EXPECT_NEAR(m.frame_time_ms.mean, 14.0, 1e-12);
    EXPECT_NEAR(m.frame_time_ms.median, 10.0, 1e-12);  // rank 4.5 between two 10s
    EXPECT_NEAR(m.frame_time_ms.min, 10.0, 1e-12);
    EXPECT_NEAR(m.frame_time_ms.max, 40.0, 1e-12);
    // Squared deviations: 8 * 16 + 36 + 676 = 840; 840 / 10 = 84.
    EXPECT_NEAR(m.frame_time_ms.stddev, std::sqrt(84.0), 1e-12);
    // Ranks 8.55, 8.91 and 8.991 fall between 20 (rank 8) and 40 (rank 9).
    EXPECT_NEAR(m.frame_time_ms.p95, 20 + 0.55 * 20, 1e-9);
    EXPECT_NEAR(m.frame_time_ms.p99, 20 + 0.91 * 20, 1e-9);
    EXPECT_NEAR(m.frame_time_ms.p99_9, 20 + 0.991 * 20, 1e-9);
}

TEST(HandMadeCapture, FpsFiguresComeFromIntervalsNotFromPerFrameFps) {
    const metrics m = hand_made_metrics();
    // 10 intervals in 0.14 s; the mean of per-frame FPS would be 87.5.
    EXPECT_NEAR(m.average_fps, 10 / 0.14, 1e-9);
    EXPECT_NEAR(m.p1_fps, 1000 / 38.2, 1e-9);
    EXPECT_NEAR(m.p0_1_fps, 1000 / 39.82, 1e-9);
    // Only the 40 ms interval is at or above P99 (38.2) and P99.9 (39.82).
    EXPECT_NEAR(m.low_1pct_fps, 25.0, 1e-9);
    EXPECT_NEAR(m.low_0_1pct_fps, 25.0, 1e-9);
}

TEST(HandMadeCapture, OneStutterAndItsShareOfTime) {
    const metrics m = hand_made_metrics();
    // floor(sqrt(14) * 10) = 37, so every comparison uses all earlier intervals:
    // 40 > 2.5 * 10 stutters; the later 20 < 2.5 * 100 / 7 does not.
    EXPECT_EQ(m.stutter_window, 37u);
    EXPECT_EQ(m.stutter_count, 1u);
    EXPECT_NEAR(m.stutter_time_share_pct, 100.0 * 40 / 140, 1e-9);
}

TEST(HandMadeCapture, TimeBelowAndFrameToFrameChange) {
    const metrics m = hand_made_metrics();
    ASSERT_EQ(m.time_below.size(), 3u);
    // 30 fps: only 40 ms is slower; 60 fps: 20 and 40; 144 fps: every interval.
    EXPECT_NEAR(m.time_below[0].seconds, 0.040, 1e-12);
    EXPECT_NEAR(m.time_below[0].pct, 100.0 * 40 / 140, 1e-9);
    EXPECT_NEAR(m.time_below[1].seconds, 0.060, 1e-12);
    EXPECT_NEAR(m.time_below[2].pct, 100.0, 1e-9);
    // Changes 0,0,0,30,30,0,10,10,0: 80 / 9; above 4 and 8 ms: 4 of 9; above 12 ms: 2.
    EXPECT_NEAR(m.variation.mean_abs_diff_ms, 80.0 / 9, 1e-9);
    EXPECT_NEAR(m.variation.above_4ms_pct, 400.0 / 9, 1e-9);
    EXPECT_NEAR(m.variation.above_8ms_pct, 400.0 / 9, 1e-9);
    EXPECT_NEAR(m.variation.above_12ms_pct, 200.0 / 9, 1e-9);
    EXPECT_NEAR(m.low_1pct_integral_fps, 25.0, 1e-9);
}

TEST(IntegralLows, TheSlowestShareOfTimeNotOfFrames) {
    // 10090 ms in all: its slowest 1% (100.9 ms) needs the 100 ms frame and one
    // of 10 ms; its slowest 0.1% (10.09 ms) lies within the 100 ms frame.
    std::vector<double> intervals(999, 10.0);
    intervals.insert(intervals.begin() + 500, 100.0);
    metric_options options;
    options.below_fps = {12.5};
    const metrics m = compute_metrics(testing::capture_of_long_frames(intervals), options);
    EXPECT_NEAR(m.low_1pct_integral_fps, 100.0, 1e-9);
    EXPECT_NEAR(m.low_0_1pct_integral_fps, 10.0, 1e-9);
    ASSERT_EQ(m.time_below.size(), 1u);
    EXPECT_NEAR(m.time_below[0].seconds, 0.1, 1e-12);
}

TEST(StutterWindow, AMeanBeyondSizeRangeGivesTheWidestWindow) {
    // sqrt(6.7e59) * 10 is far beyond size_t; the conversion must not be left to chance.
    const metrics m = compute_metrics(testing::capture_of_long_frames({1e60, 1e60, 1}));
    EXPECT_EQ(m.stutter_window, std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(m.stutter_count, 0u);
}

TEST(HandMadeCapture, ComponentStatisticsLeaveTheTornRowOut) {
    const metrics m = hand_made_metrics();
    // game over kept rows: 5 x8, 8, 16, 30 (the torn row's 7 is not there).
    EXPECT_NEAR(m.of(component::game).mean, 94.0 / 11, 1e-9);
    EXPECT_NEAR(m.of(component::game).median, 5.0, 1e-9);
    EXPECT_NEAR(m.of(component::game).p99, 16 + 0.9 * 14, 1e-9);  // rank 9.9
    EXPECT_NEAR(m.of(component::draw).mean, 57.0 / 11, 1e-9);
    EXPECT_NEAR(m.of(component::draw).p99, 8 + 0.9 * 1, 1e-9);
    EXPECT_NEAR(m.of(component::gpu).mean, 93.0 / 11, 1e-9);
    EXPECT_NEAR(m.of(component::gpu).median, 9.0, 1e-9);
    EXPECT_NEAR(m.of(component::game_cp).p99, 1.0, 1e-9);
    EXPECT_NEAR(m.of(component::draw_cp).mean, 0.5, 1e-9);
    EXPECT_NEAR(m.of(component::rhit).median, 0.25, 1e-9);
}

TEST(HandMadeCapture, LimiterShares) {
    const metrics m = hand_made_metrics();
    // Every frame's interval is 10 ms once smoothed; of the 10 rows with an
    // interval, 6 have gpu 9 >= 8.5 (one a draw = gpu tie), 2 a game time
    // above the rest, and 2 nothing above 8 ms: waiting.
    EXPECT_NEAR(m.limited_by_gpu_pct, 60.0, 1e-9);
    EXPECT_NEAR(m.limited_by_render_pct, 0.0, 1e-9);
    EXPECT_NEAR(m.limited_by_game_pct, 20.0, 1e-9);
    EXPECT_NEAR(m.limited_by_waiting_pct, 20.0, 1e-9);
}

TEST(Limiter, LargestStageUnlessNoneFillsTheFrame) {
    struct Case {
        double game, draw, gpu;
        frame_limiter expected;
    };
    // Intervals of 10 ms: below 8.5 ms of work the frame waited.
    const Case cases[] = {
        {9.0, 2.0, 3.0, frame_limiter::game},   {2.0, 9.0, 3.0, frame_limiter::render},
        {2.0, 3.0, 9.0, frame_limiter::gpu},    {9.0, 9.0, 3.0, frame_limiter::render},
        {3.0, 9.0, 9.0, frame_limiter::gpu},    {8.49, 8.0, 8.4, frame_limiter::waiting},
        {8.5, 1.0, 1.0, frame_limiter::game},   {0.0, 0.0, 0.0, frame_limiter::waiting},
    };
    for (const Case& c : cases) {
        capture cap = testing::capture_from_intervals(std::vector<double>(20, 10.0));
        for (frame_row& row : cap.rows) row.game_ms = c.game, row.draw_ms = c.draw, row.gpu_ms = c.gpu;
        const std::vector<frame_limiter> verdicts = frame_limiters(cap);
        ASSERT_EQ(verdicts.size(), 20u);
        EXPECT_EQ(verdicts[7], c.expected) << c.game << " " << c.draw << " " << c.gpu;
    }
    // One long interval alone does not turn a busy frame into a waiting one.
    capture cap = testing::capture_from_intervals(std::vector<double>(20, 10.0));
    for (frame_row& row : cap.rows) row.gpu_ms = 9.5;
    cap.rows[8].frame_ms = 11.2;
    EXPECT_EQ(frame_limiters(cap)[7], frame_limiter::gpu);
}

// Every percentile equals the one value, so the "at or above" tails hold all frames.
TEST(SteadyCapture, LowsAndPercentilesCoincide) {
    const metrics m = compute_metrics(testing::capture_from_intervals(std::vector<double>(9, 20.0)));
    EXPECT_NEAR(m.average_fps, 50.0, 1e-9);
    EXPECT_NEAR(m.p1_fps, 50.0, 1e-9);
    EXPECT_NEAR(m.low_1pct_fps, 50.0, 1e-9);
    EXPECT_NEAR(m.low_0_1pct_fps, 50.0, 1e-9);
    EXPECT_NEAR(m.frame_time_ms.stddev, 0.0, 1e-12);
    EXPECT_EQ(m.stutter_count, 0u);
    EXPECT_NEAR(m.limited_by_waiting_pct, 100.0, 1e-9);  // gpu 3 ms, the largest, is far below 20 ms
}

TEST(Stutter, EarlyFramesUseTheIntervalsSoFar) {
    struct Case {
        std::vector<double> intervals;
        std::size_t stutters;
    };
    const Case cases[] = {
        {{40, 10, 10}, 0},      // the first interval has nothing to compare with
        {{10, 25.0, 10}, 0},    // must exceed 2.5x, not equal it
        {{10, 25.5, 10}, 1},    // one earlier interval is enough
        {{10, 30, 10, 50}, 2},  // 30 > 2.5 * 10, and 50 > 2.5 * mean(10, 30, 10) = 41.7
        {{10, 30, 10, 40}, 1},  // 40 < 41.7: the earlier stutter stays in the average
    };
    for (const Case& c : cases) {
        const metrics m = compute_metrics(testing::capture_of_long_frames(c.intervals));
        EXPECT_EQ(m.stutter_count, c.stutters) << ::testing::PrintToString(c.intervals);
    }
}

TEST(Stutter, OldIntervalsLeaveTheMovingWindow) {
    // Mean 14.3 / 12 = 1.19 ms gives a window of floor(sqrt(1.19) * 10) = 10.
    // The last 1.3 ms is a stutter against the ten 0.5 ms before it, but would
    // not be against an average that still held the opening 8 ms.
    std::vector<double> intervals = {8.0};
    intervals.insert(intervals.end(), 10, 0.5);
    intervals.push_back(1.3);
    const metrics m = compute_metrics(testing::capture_of_long_frames(intervals));
    EXPECT_EQ(m.stutter_window, 10u);
    EXPECT_EQ(m.stutter_count, 1u);
    EXPECT_NEAR(m.stutter_time_share_pct, 100.0 * 1.3 / 14.3, 1e-9);
}

// Floating-point edges: each figure must come out as exact as the two decimals
// of the input allow.
TEST(ExactEdges, WindowFromAMeanOfExactly16) {
    // Added as doubles, 16.02 + 16.08 + 15.90 divided by 3 is 15.999999999999998.
    const metrics m = compute_metrics(testing::capture_from_intervals({16.02, 16.08, 15.90}));
    EXPECT_EQ(m.stutter_window, 40u);
}

TEST(ExactEdges, IntervalsOfExactly2Point5TimesTheWindowMeanAreNoStutters) {
    // A 144 fps capture: 6.95 and 6.93 alternate, and every 40th interval is
    // 17.35 = 2.5 x 6.94, the exact mean of the 26 intervals before it.
    std::vector<double> intervals;
    for (int block = 0; block < 1625; ++block) {
        for (int i = 0; i < 39; ++i) intervals.push_back(i % 2 == 0 ? 6.95 : 6.93);
        intervals.push_back(17.35);
    }
    const metrics m = compute_metrics(testing::capture_of_long_frames(intervals));
    EXPECT_EQ(m.stutter_window, 26u);
    EXPECT_EQ(m.stutter_count, 0u);
    EXPECT_EQ(m.stutter_time_share_pct, 0.0);
    // One hundredth more is a stutter, every time.
    intervals[39] = 17.36;
    EXPECT_EQ(compute_metrics(testing::capture_of_long_frames(intervals)).stutter_count, 1u);
}

TEST(ExactEdges, IdenticalIntervalsHaveNoSpreadAtAll) {
    const metrics m = compute_metrics(testing::capture_from_intervals(std::vector<double>(1000, 16.67)));
    EXPECT_EQ(m.frame_time_ms.mean, 16.67);
    EXPECT_EQ(m.frame_time_ms.stddev, 0.0);
}

TEST(ExactEdges, AllZeroIntervalsLeaveTheRatesUndefined) {
    const metrics m = compute_metrics(testing::capture_from_intervals({0, 0, 0}));
    EXPECT_TRUE(std::isnan(m.stutter_time_share_pct));
    EXPECT_FALSE(std::isfinite(m.average_fps));
    EXPECT_EQ(m.stutter_count, 0u);
}

TEST(ShortSummary, HasTheHeadlineFigures) {
    const std::string text = short_summary(hand_made_metrics());
    for (const char* expected : {"hand.csv", "11 frames", "0.14 s", "71.4 FPS", "1% low 25.0 FPS",
                                 "P99 frame time 38.20 ms", "game thread 20.0%", "render thread 0.0%", "GPU 60.0%",
                                 "waiting (frame cap or sync) 20.0%"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing in:\n" << text;
    EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 5);
}

}  // namespace
}  // namespace frame_report
