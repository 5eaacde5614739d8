#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_report/frame_report.h"
#include "statistics.h"
#include "test_support.h"

namespace frame_report {
namespace {

// A game's frames, each length plus an even jitter of up to jitter_ms either
// way from a fixed sequence, so every run sees the same game.
std::vector<testing::model_frame> game_of(const std::vector<double>& pattern_ms, std::size_t count, double jitter_ms) {
    std::uint64_t state = 99;
    std::vector<testing::model_frame> frames;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double even = static_cast<double>(state >> 11) / 9007199254740992.0 * 2 - 1;
        const double length = pattern_ms[i % pattern_ms.size()] + even * jitter_ms;
        frames.push_back({length, 0.7 * length});
    }
    return frames;
}

struct tail {
    double p95, p99, p99_9;
};

tail tail_of(const frame_time_stats& s) { return {s.p95, s.p99, s.p99_9}; }

tail tail_of_game(const std::vector<testing::model_frame>& frames) {
    std::vector<double> lengths;
    for (const testing::model_frame& f : frames) lengths.push_back(std::round(f.length_ms * 100) / 100);
    const std::vector<double> sorted = sorted_copy(lengths);
    return {percentile_sorted(sorted, 95), percentile_sorted(sorted, 99), percentile_sorted(sorted, 99.9)};
}

double largest_error(const tail& t, const tail& truth) {
    return std::max({std::abs(t.p95 - truth.p95), std::abs(t.p99 - truth.p99), std::abs(t.p99_9 - truth.p99_9)});
}

// Games of known frame times through the recorder's model (polls every
// 1.15 ms, the period the controller's probe gives it): the percentiles with
// the polls' blur taken out are the game's within a quarter of a period;
// read straight from the intervals they are not.
TEST(PollBlur, PercentilesComeOutAsTheGames) {
    struct Case {
        const char* what;
        std::vector<testing::model_frame> frames;
    };
    std::vector<testing::model_frame> hitches = game_of({1000.0 / 144}, 8000, 0.15);
    // The game thread's hitch every 80th frame: P99 lies on them, P95 below them. (Exactly 1 % would put P99
    // on the edge between the two, where one frame more or less moves it by a third of the gap.)
    for (std::size_t i = 50; i < hitches.size(); i += 80) hitches[i] = {35.0, 33.0};
    const Case cases[] = {
        {"steady 60 fps", game_of({1000.0 / 60}, 4000, 0.15)},
        {"steady 144 fps", game_of({1000.0 / 144}, 8000, 0.15)},
        {"steady 240 fps", game_of({1000.0 / 240}, 10000, 0.15)},
        {"144 fps, a hitch every 80 frames", hitches},
        {"alternating 6 and 8 ms", game_of({6.0, 8.0}, 8000, 0.15)},
    };
    const testing::recorder_model model;
    const double tolerance = model.poll_ms / 4;
    metric_options probed;
    probed.probed_poll_period_ms = model.poll_ms;
    for (const Case& c : cases) {
        const tail truth = tail_of_game(c.frames);
        const metrics m = compute_metrics(testing::record_through_model(c.frames, model), probed);
        ASSERT_TRUE(m.without_poll_correction) << c.what;
        const tail corrected = tail_of(m.frame_time_ms), as_polled = tail_of(m.without_poll_correction->frame_time_ms);
        EXPECT_LE(largest_error(corrected, truth), tolerance)
            << c.what << ": P95 " << corrected.p95 << " P99 " << corrected.p99 << " P99.9 " << corrected.p99_9
            << " against " << truth.p95 << " " << truth.p99 << " " << truth.p99_9;
        EXPECT_GT(largest_error(as_polled, truth), tolerance) << c.what;
        EXPECT_NEAR(m.p1_fps, 1000 / corrected.p99, 1e-9) << c.what;
        EXPECT_NEAR(m.p0_1_fps, 1000 / corrected.p99_9, 1e-9) << c.what;
        EXPECT_NEAR(1000 / m.low_1pct_fps, 1000 / m.without_poll_correction->low_1pct_fps, model.poll_ms) << c.what;
    }
}

// The mean, sums and extremes are the frames' own; a hitch far longer than the
// period keeps its length; a capture with missed frames, and a file no poll
// blurred, are left as they are.
TEST(PollBlur, ChangesOnlyWhatTheBlurMoved) {
    std::vector<double> intervals(5000, 16.67);
    for (std::size_t i = 100; i < intervals.size(); i += 500) intervals[i] = 50.00;  // 0.2 %: P99.9 lies on them
    capture cap = testing::capture_of_long_frames(intervals);
    metric_options probed;
    probed.probed_poll_period_ms = 1.15;
    const metrics m = compute_metrics(cap, probed);
    ASSERT_TRUE(m.without_poll_correction);
    const metrics& as_polled = *m.without_poll_correction;
    EXPECT_EQ(m.frame_time_ms.p99_9, 50.00);
    EXPECT_EQ(m.frame_time_ms.p95, 16.67);  // nothing to blur: held within the frames' own values
    EXPECT_EQ(m.frame_time_ms.mean, as_polled.frame_time_ms.mean);
    EXPECT_EQ(m.frame_time_ms.median, as_polled.frame_time_ms.median);
    EXPECT_EQ(m.frame_time_ms.min, as_polled.frame_time_ms.min);
    EXPECT_EQ(m.frame_time_ms.max, as_polled.frame_time_ms.max);
    EXPECT_EQ(m.average_fps, as_polled.average_fps);
    EXPECT_EQ(m.low_1pct_integral_fps, as_polled.low_1pct_integral_fps);
    EXPECT_EQ(m.stutter_count, as_polled.stutter_count);

    const std::string json = metrics_json(m, {});
    EXPECT_NE(json.find("\"metrics_without_poll_correction\""), std::string::npos);

    // Polls held off now and then: frames were missed, the error is no longer
    // within a period, and the percentiles stay as polled.
    testing::recorder_model late;
    late.late_every = 997;
    late.late_by_ms = 15;
    const metrics missed = compute_metrics(testing::record_through_model(game_of({1000.0 / 144}, 3000, 0.15), late), probed);
    ASSERT_GT(missed.health.missed_frames_pct, 0.1);
    ASSERT_TRUE(missed.without_poll_correction);
    EXPECT_EQ(missed.frame_time_ms.p99, missed.without_poll_correction->frame_time_ms.p99);
    EXPECT_EQ(missed.low_1pct_fps, missed.without_poll_correction->low_1pct_fps);

    cap.format = "present-csv";  // another tool's file: every present's own time
    const metrics other = compute_metrics(cap);
    EXPECT_FALSE(other.without_poll_correction);
    std::vector<double> sorted = sorted_copy(intervals);
    EXPECT_EQ(other.frame_time_ms.p99_9, percentile_sorted(sorted, 99.9));
}

}  // namespace
}  // namespace frame_report
