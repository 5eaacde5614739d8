// The live lines' figures (capture progress, watch) and the recorder's poll
// probe, on small made-up streams of frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live_figures.h"
#include "poll_probe.h"

namespace {

using frame_report::frame_row;

struct stage_times {
    double game, draw, gpu;
};

// `count` rows, each `interval_ms` after the one before, with these stage times.
std::vector<frame_row> frames(std::size_t count, const std::vector<double>& intervals_ms, stage_times stages) {
    std::vector<frame_row> rows;
    double clock_s = 10.0;
    for (std::size_t i = 0; i < count; ++i) {
        frame_row row;
        row.frame_ms = i == 0 ? 0 : intervals_ms[i % intervals_ms.size()];
        clock_s += row.frame_ms / 1000;
        row.clock_s = clock_s;
        row.game_ms = row.game_cp_ms = stages.game;
        row.draw_ms = row.draw_cp_ms = stages.draw;
        row.gpu_ms = stages.gpu;
        rows.push_back(row);
    }
    return rows;
}

TEST(LiveFigures, TheLimiterIsTheReportsFourWayVerdict) {
    struct case_ {
        const char* name;
        stage_times stages;
        const char* verdict;
    };
    // 60 fps seen through polls 1.15 ms apart.
    const std::vector<double> polled_60fps = {16.1, 17.25, 16.1, 17.25, 16.67};
    for (const case_& c : {
             // Capped: the largest stage (GPU) fills 55 % of the frame and the
             // game idles until its deadline; the largest stage is not the limit.
             case_{"capped", {5.0, 4.0, 9.2}, "waiting (frame cap or sync)"},
             case_{"GPU bound", {4.0, 3.0, 15.9}, "GPU"},
             case_{"game bound", {15.9, 3.0, 5.0}, "game thread"},
             case_{"render bound", {4.0, 15.9, 5.0}, "render thread (draw)"},
         }) {
        SCOPED_TRACE(c.name);
        const live_figures f = live_figures_of(frames(61, polled_60fps, c.stages));
        EXPECT_EQ(f.limiter, c.verdict);
        EXPECT_GT(f.limiter_pct, 90);
        EXPECT_EQ(f.intervals, 60u);
        EXPECT_NEAR(f.fps, 60, 0.5);
    }
}

TEST(LiveFigures, WarningsQualifyTheFiguresOnlyWhenTheCaptureNeedsThem) {
    struct case_ {
        const char* name;
        std::vector<double> intervals_ms;
        double probed_poll_ms;
        std::vector<const char*> warnings;  // parts of the warnings expected
    };
    std::vector<double> with_missed(60, 16.67);
    with_missed[30] = 50.0;  // two frames passed between two polls; the frame seen did no more work
    std::vector<double> with_hole(60, 16.67);
    with_hole[30] = 1800.0;  // the recorder was held off
    // Two polls per frame: the period shows only when timed.
    const std::vector<double> two_polls = {2.3, 2.3, 2.4, 2.2};
    for (const case_& c : {
             case_{"steady 60 fps", {16.1, 17.25, 16.67}, 1.2, {}},
             case_{"two polls per frame, not timed", two_polls, 0, {}},
             case_{"two polls per frame, timed", two_polls, 1.2,
                   {"FPS a lower bound: at the recorder's limit (a poll every 1.20 ms)"}},
             // A game at about 1100 fps: the recorder sees one frame per poll,
             // or misses one.
             case_{"as fast as the polls", {1.15, 1.15, 1.16, 1.14, 2.30}, 0, {"FPS a lower bound", " missed ("}},
             case_{"missed frames", with_missed, 0, {"~2 missed (3.2 %)"}},
             case_{"a stretch unseen", with_hole, 0, {"unreliable", "nothing seen for 1.80 s"}},
         }) {
        SCOPED_TRACE(c.name);
        const live_figures f = live_figures_of(frames(61, c.intervals_ms, {0.5, 0.4, 0.6}), c.probed_poll_ms);
        const std::string suffix = warnings_suffix(f);
        if (c.warnings.empty()) EXPECT_EQ(suffix, "");
        for (const char* warning : c.warnings) EXPECT_NE(suffix.find(warning), std::string::npos) << suffix;
    }
}

TEST(LiveFigures, TooFewRowsGiveNoFigures) {
    EXPECT_EQ(live_figures_of({}).limiter, "-");
    const live_figures one = live_figures_of(frames(1, {16.67}, {5, 4, 9}));
    EXPECT_EQ(one.intervals, 0u);
    EXPECT_EQ(one.fps, 0);
    EXPECT_EQ(one.limiter, "-");
}

// The last second holds the interval that ends in it in full: a stretch the
// recorder did not see shows as the worst frame, not as nothing.
TEST(RecentFrames, KeepTheLastSecondAndTheRowWhereItsFirstIntervalBegins) {
    std::vector<frame_row> rows = frames(201, {10.0}, {5, 4, 9});  // two seconds at 100 fps
    frame_row after_hole = rows.back();
    after_hole.frame_ms = 1800;
    after_hole.clock_s += 1.8;
    rows.push_back(after_hole);
    recent_frames recent;
    for (const frame_row& row : rows) recent.add(row);
    const std::vector<frame_row> kept = recent.rows();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.back().frame_ms, 1800);
    EXPECT_EQ(live_figures_of(kept).frame_worst_ms, 1800);

    recent_frames steady;
    for (const frame_row& row : frames(300, {9.7}, {5, 4, 9})) steady.add(row);
    // 104 intervals end within the last second (103 x 9.7 ms back), and one row marks where the first begins.
    EXPECT_EQ(steady.rows().size(), 105u);
}

TEST(PollProbe, MedianAndP90AreTheReportsPercentiles) {
    struct case_ {
        std::vector<double> periods;
        double median, p90;
    };
    for (const case_& c : {
             case_{{1.2}, 1.2, 1.2},
             // Even count: the median lies between the two middle values.
             case_{{1.10, 1.00, 1.06, 1.04}, 1.05, 1.088},
             // A wait held off by a loaded machine moves the median little.
             case_{{1.2, 1.1, 1.2, 1.3, 1.2, 1.2, 1.1, 1.2, 1.2, 1.2, 40.0}, 1.2, 1.3},
         }) {
        const poll_period_figures f = describe_poll_periods(c.periods);
        EXPECT_EQ(f.waits, c.periods.size());
        EXPECT_NEAR(f.median_ms, c.median, 1e-9);
        EXPECT_NEAR(f.p90_ms, c.p90, 1e-9);
    }
    EXPECT_EQ(describe_poll_periods({}).waits, 0u);
}

// The probe itself, on this machine: some waits, each one a real wait.
TEST(PollProbe, TimesTheRecordersWait) {
    const poll_probe_result probe = probe_poll_period(100, 50);
    EXPECT_EQ(probe.wait, "high_resolution_timer");
    ASSERT_GT(probe.figures.waits, 0u);
    EXPECT_LE(probe.figures.waits, 50u);
    EXPECT_GT(probe.figures.min_ms, 0);
    EXPECT_LE(probe.figures.median_ms, probe.figures.p90_ms);
    EXPECT_LE(probe.figures.p90_ms, probe.figures.max_ms);
}

}  // namespace
