#include <gtest/gtest.h>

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
