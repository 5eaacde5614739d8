// The report's capture health and limiter verdicts on real captures of the
// stand-in game, checked against the game's own log of every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "frame_report/frame_report.h"
#include "poll_probe.h"
#include "stand_in_run.h"
#include "truth_log.h"

namespace {

struct reported_run {
    truth_log truth;
    frame_report::capture capture;
    frame_report::metrics metrics;
};

reported_run record(const std::vector<std::string>& args, unsigned frames) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--frames", std::to_string(frames), "--call", "1:record", "--call",
                           std::to_string(frames - 1) + ":record_dump"});
    const stand_in_run run = run_stand_in("stand_in_game", all);
    EXPECT_EQ(run.exit_code, 0);
    reported_run out;
    out.truth = read_truth_log(run.dir + "truth.csv");
    const frame_report::load_result loaded = frame_report::load_capture(run.dir + "frame_record.csv");
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error->to_string());
    out.capture = loaded.data;
    out.metrics = frame_report::compute_metrics(out.capture);
    return out;
}

// The values the dump prints for each row, as the truth log formats them.
std::string row_values(const frame_report::frame_row& row) {
    char text[160];
    std::snprintf(text, sizeof text, ",%.2f,%.2f,%.2f,%.2f,%.2f,%.2f", row.game_ms, row.game_cp_ms, row.draw_ms,
                  row.draw_cp_ms, row.rhit_ms, row.gpu_ms);
    return text;
}

TEST(ReportAgainstTruth, LimiterVerdictsMatchTheGamesPhases) {
    const reported_run r = record({"--fps", "100", "--phases", "game,draw,gpu,cap", "--phase-frames", "150"}, 1200);
    std::map<std::string, std::string> limiter_of_values;
    for (const truth_frame& f : r.truth.frames) limiter_of_values[f.values] = f.limiter;
    ASSERT_EQ(limiter_of_values.size(), 4u);  // one set of figures per phase

    const std::vector<frame_report::frame_limiter> verdicts = frame_report::frame_limiters(r.capture);
    std::size_t agree = 0, compared = 0, v = 0;
    std::map<std::string, std::size_t> seen;
    for (const frame_report::frame_row& row : r.capture.rows) {
        if (!row.has_interval) continue;
        const std::string label = frame_report::limiter_label(verdicts[v++]);
        const auto truth = limiter_of_values.find(row_values(row));
        ASSERT_NE(truth, limiter_of_values.end()) << row_values(row);
        ++compared;
        ++seen[truth->second];
        // The report's labels start with the truth's names.
        const std::string expected = truth->second == "render" ? "render thread" : truth->second == "gpu" ? "GPU"
                                     : truth->second == "game" ? "game thread" : "waiting";
        if (label.rfind(expected, 0) == 0) ++agree;
    }
    EXPECT_EQ(seen.size(), 4u);
    // Rows where the smoothing window straddles a phase change may differ.
    EXPECT_GE(agree, compared * 95 / 100) << agree << " of " << compared;
}

TEST(ReportAgainstTruth, CappedSixtyFpsIsHealthy) {
    const reported_run r = record({"--fps", "60", "--phases", "cap"}, 400);
    const frame_report::capture_health& h = r.metrics.health;
    EXPECT_FALSE(h.polling_period_seen);
    EXPECT_NEAR(r.metrics.limited_by_waiting_pct, 100.0, 5.0);
    // A fresh recording: the first interval runs from the first poll.
    const double first = r.capture.rows[1].frame_ms;
    if (1000.0 / 60 - first > 2.0) {
        EXPECT_TRUE(h.partial_first_left_out) << first;
        EXPECT_FALSE(r.capture.rows[1].has_interval);
    }
}

TEST(ReportAgainstTruth, AGameFasterThanThePollsIsFlagged) {
    const reported_run r = record({"--fps", "1000", "--phases", "cap"}, 3000);
    const frame_report::capture_health& h = r.metrics.health;
    // The game drew more frames than the recorder saw while it recorded.
    const double span_s = r.capture.rows.back().clock_s - r.capture.rows.front().clock_s;
    EXPECT_LT(static_cast<double>(r.capture.rows.size()), span_s * 1000.0 * 0.95);
    EXPECT_TRUE(h.polling_period_seen);
    EXPECT_TRUE(h.at_polls_limit);
    // Missed frames and unseen time may come first; the polls' limit is among the warnings.
    std::string all;
    for (const std::string& w : h.warnings) all += w + "\n";
    EXPECT_NE(all.find("as fast as the recorder polls"), std::string::npos) << all;
    EXPECT_NE(all.find("lower bound"), std::string::npos) << all;
}

TEST(ReportAgainstTruth, LongFramesAreNotCountedAsMissedOnes) {
    // A capped game whose every 12th frame lasts 1.7, 2 or 3 periods, its
    // largest stage taking the extra time; every frame's figures are marked, so
    // each row names its frame.
    const reported_run r =
        record({"--fps", "144", "--phases", "cap", "--mark-frames", "--long-frames", "12:1.7,2,3"}, 1200);
    std::map<std::string, std::size_t> frame_of_values;
    for (const truth_frame& f : r.truth.frames) frame_of_values[f.values] = static_cast<std::size_t>(f.frame);
    std::set<std::size_t> flagged;
    for (const frame_report::missed_interval& at : r.metrics.health.missed_at) flagged.insert(at.line);

    std::size_t long_frames = 0, counted_as_missed = 0, previous = 0;
    bool have_previous = false;
    for (const frame_report::frame_row& row : r.capture.rows) {
        const auto frame = frame_of_values.find(row_values(row));
        ASSERT_NE(frame, frame_of_values.end()) << row_values(row);
        // An interval from the frame just before a long one to the long one: nothing missed.
        if (row.has_interval && have_previous && frame->second % 12 == 0 && frame->second == previous + 1) {
            ++long_frames;
            if (flagged.count(row.line)) ++counted_as_missed;
        }
        previous = frame->second;
        have_previous = true;
    }
    EXPECT_GE(long_frames, 30u);
    // A poll delayed past the next frames' catch-up may still pass for a missed frame.
    EXPECT_LE(counted_as_missed, long_frames / 10) << counted_as_missed << " of " << long_frames;
}

// R-7, as the report reads percentiles from sorted frames.
double percentile_of_sorted(const std::vector<double>& sorted, double p) {
    const double rank = (static_cast<double>(sorted.size()) - 1) * p / 100;
    const auto lower = static_cast<std::size_t>(rank);
    if (lower + 1 >= sorted.size()) return sorted.back();
    return sorted[lower] + (rank - static_cast<double>(lower)) * (sorted[lower + 1] - sorted[lower]);
}

TEST(ReportAgainstTruth, PercentilesWithThePollsBlurTakenOut) {
    // The period probed as the controller probes it before a capture.
    const double period = probe_poll_period().figures.median_ms;
    ASSERT_GT(period, 0);
    const reported_run r = record({"--fps", "144", "--phases", "cap", "--mark-frames"}, 2900);
    frame_report::metric_options probed;
    probed.probed_poll_period_ms = period;
    const frame_report::metrics m = frame_report::compute_metrics(r.capture, probed);
    ASSERT_TRUE(m.without_poll_correction);

    // The game's frames over the span the intervals cover: from the frame of
    // the row before the first interval to the frame of the last row.
    std::map<std::string, std::size_t> index_of_values;
    for (std::size_t i = 0; i < r.truth.frames.size(); ++i) index_of_values[r.truth.frames[i].values] = i;
    std::size_t first = 0, last = 0;
    bool started = false;
    for (std::size_t i = 0; i < r.capture.rows.size(); ++i) {
        const auto at = index_of_values.find(row_values(r.capture.rows[i]));
        ASSERT_NE(at, index_of_values.end()) << row_values(r.capture.rows[i]);
        if (!started && i + 1 < r.capture.rows.size() && r.capture.rows[i + 1].has_interval) {
            first = at->second;
            started = true;
        }
        last = at->second;
    }
    ASSERT_GT(last, first + 1000);
    std::vector<double> truth;
    for (std::size_t f = first + 1; f <= last; ++f)
        truth.push_back(static_cast<double>(r.truth.frames[f].qpc - r.truth.frames[f - 1].qpc) * 1000.0 /
                        static_cast<double>(r.truth.frequency));
    std::sort(truth.begin(), truth.end());

    // Taking the blur out never leaves a percentile further from the game's
    // than reading it straight from the frames, beyond half a period (on a
    // quiet machine it brings P95 most of the blur nearer); with missed frames
    // the figures stay as polled.
    const struct {
        const char* name;
        double p, corrected, as_polled;
    } figures[] = {
        {"P95", 95, m.frame_time_ms.p95, m.without_poll_correction->frame_time_ms.p95},
        {"P99", 99, m.frame_time_ms.p99, m.without_poll_correction->frame_time_ms.p99},
        {"P99.9", 99.9, m.frame_time_ms.p99_9, m.without_poll_correction->frame_time_ms.p99_9},
    };
    for (const auto& f : figures) {
        const double game = percentile_of_sorted(truth, f.p);
        EXPECT_LE(std::abs(f.corrected - game), std::abs(f.as_polled - game) + period / 2)
            << f.name << ": the game's " << game << " ms, with the blur taken out " << f.corrected << ", as polled "
            << f.as_polled << " (period " << period << " ms, missed " << m.health.missed_frames_pct << " %)";
        if (m.health.missed_frames_pct > 0.1) EXPECT_EQ(f.corrected, f.as_polled) << f.name;
    }
}

}  // namespace
