// The report's capture health and limiter verdicts on real captures of the
// stand-in game, checked against the game's own log of every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// A game faster than the polls, with hitches: every 40th frame lasts 3, 6 or
// 12 periods, its largest stage taking the extra time.
constexpr long long long_every = 40;
constexpr double long_factors[] = {3, 6, 12};

double periods_of(long long frame) {
    return frame > 0 && frame % long_every == 0 ? long_factors[(frame / long_every - 1) % 3] : 1.0;
}

// What the game did in the intervals a capture holds, from its truth log, with
// each row placed on its frame (--mark-frames gives every frame its own figures).
struct truth_span {
    std::vector<long long> frame_of_row;  // -1: a row that is no frame of the game
    std::size_t unplaced = 0;
    std::size_t frames = 0;       // the game's frames that ended in the captured intervals
    double ms = 0;                // their time
    double longest_ms = 0;        // the longest of them
    double longest_hitch_ms = 0;  // the longest of the long frames among them
    double fps() const { return 1000.0 * static_cast<double>(frames) / ms; }
};

truth_span truth_over_intervals(const reported_run& r) {
    std::map<std::string, long long> frame_of_values;
    std::vector<int64_t> qpc_of_frame(r.truth.frames.size(), 0);
    for (const truth_frame& f : r.truth.frames) {
        frame_of_values[f.values] = static_cast<long long>(f.frame);
        if (f.frame < qpc_of_frame.size()) qpc_of_frame[f.frame] = f.qpc;
    }
    const double ms_per_tick = 1000.0 / static_cast<double>(r.truth.frequency);
    truth_span span;
    long long from = -1;  // the frame of the last placed row from which every interval on is counted
    for (const frame_report::frame_row& row : r.capture.rows) {
        const auto found = frame_of_values.find(row_values(row));
        const long long frame = found == frame_of_values.end() ? -1 : found->second;
        span.frame_of_row.push_back(frame);
        if (frame < 0) ++span.unplaced;
        if (!row.has_interval) {
            from = frame;
            continue;
        }
        if (frame < 0) continue;  // its interval is counted with the next placed row's
        if (from >= 0 && frame > from) {
            span.frames += static_cast<std::size_t>(frame - from);
            span.ms += static_cast<double>(qpc_of_frame[frame] - qpc_of_frame[from]) * ms_per_tick;
            for (long long f = from + 1; f <= frame; ++f) {
                const double length = static_cast<double>(qpc_of_frame[f] - qpc_of_frame[f - 1]) * ms_per_tick;
                span.longest_ms = std::max(span.longest_ms, length);
                if (periods_of(f) > 1) span.longest_hitch_ms = std::max(span.longest_hitch_ms, length);
            }
        }
        from = frame;
    }
    return span;
}

class FastGameAgainstTruth : public ::testing::TestWithParam<int> {};

// The figures over the game's frames against the game's own log of them, at
// 500 fps (a frame every 1.7 polls under Wine) and 1000 fps (frames as fast as
// the polls). Other builds and Wine tests may load the machine: where the
// recorder was starved, the report must say so, and the figures are held only
// to what it then claims.
TEST_P(FastGameAgainstTruth, CorrectedFiguresFollowTheGame) {
    const int fps = GetParam();
    const double period_ms = 1000.0 / fps;
    const unsigned frames = fps == 500 ? 3000 : 4000;
    const reported_run r =
        record({"--fps", std::to_string(fps), "--phases", "cap", "--mark-frames", "--long-frames", "40:3,6,12"}, frames);
    const truth_span truth = truth_over_intervals(r);
    const frame_report::metrics& m = r.metrics;
    const frame_report::capture_health& h = m.health;
    const frame_report::metrics& raw = m.uncorrected ? *m.uncorrected : m;
    ASSERT_GT(truth.frames, frames / 2u);
    EXPECT_LE(truth.unplaced, r.capture.rows.size() / 100);
    const double poll = h.polling_period_ms;
    std::string warnings;
    for (const std::string& w : h.figure_warnings) warnings += w + "\n";
    char margins[400];
    std::snprintf(margins, sizeof margins,
                  "fps %.2f (uncorrected %.2f, truth %.2f); frames %zu (intervals %zu, truth %zu); max %.2f ms "
                  "(uncorrected %.2f, truth %.2f, longest hitch %.2f); poll %.2f ms; missed %.2f %%, unseen %.0f ms",
                  m.average_fps, raw.average_fps, truth.fps(), m.game_frames, m.intervals, truth.frames,
                  m.frame_time_ms.max, raw.frame_time_ms.max, truth.longest_ms, truth.longest_hitch_ms, poll,
                  h.missed_frames_pct, h.unseen_ms);
    SCOPED_TRACE(margins);
    RecordProperty("margins", margins);

    // What the report must say of a starved recorder.
    if (h.missed_frames_pct > 0.1) EXPECT_NE(warnings.find("passed unseen"), std::string::npos) << warnings;
    if (h.unreliable) EXPECT_NE(warnings.find("unreliable capture"), std::string::npos) << warnings;

    // Where the recorder missed more than a handful of frames, the frames it
    // counts in bring the figures nearer the game's. It may count a few too
    // many (an interval of a frame seen late), never many.
    if (truth.frames > m.intervals + truth.frames / 100) {
        ASSERT_TRUE(m.uncorrected);
        EXPECT_LT(std::abs(m.average_fps - truth.fps()), std::abs(raw.average_fps - truth.fps()));
        EXPECT_LT(std::llabs(static_cast<long long>(m.game_frames) - static_cast<long long>(truth.frames)),
                  std::llabs(static_cast<long long>(m.intervals) - static_cast<long long>(truth.frames)));
    }
    EXPECT_LE(m.average_fps, truth.fps() * 1.02);
    if (fps >= 1000) {
        // Frames between two polls leave no trace: a lower bound, and said so.
        EXPECT_TRUE(h.at_polls_limit);
        EXPECT_NE(warnings.find("lower bound"), std::string::npos) << warnings;
    } else if (!h.unreliable) {
        // The frames missed leave longer intervals that the rule divides by the
        // neighbours' frame time: within the 2 % the recorder model holds it to.
        EXPECT_NEAR(m.average_fps, truth.fps(), 0.02 * truth.fps());
        EXPECT_NEAR(static_cast<double>(m.game_frames), static_cast<double>(truth.frames), 0.02 * truth.frames);
    }

    // The long frames stay whole. An interval from the frame before one to the
    // long frame itself, recorded within a poll of the frame's length, holds
    // nothing missed; one the recorder saw later than that may pass for
    // missed frames, as no poll can tell them apart.
    std::set<std::size_t> counted;
    for (const frame_report::missed_interval& at : h.missed_at) counted.insert(at.line);
    std::size_t long_frames = 0;
    for (std::size_t i = 1; i < r.capture.rows.size(); ++i) {
        const frame_report::frame_row& row = r.capture.rows[i];
        const long long frame = truth.frame_of_row[i];
        if (!row.has_interval || periods_of(frame) == 1 || truth.frame_of_row[i - 1] != frame - 1 ||
            row.frame_ms > periods_of(frame) * period_ms + poll)
            continue;
        ++long_frames;
        EXPECT_EQ(counted.count(row.line), 0u) << "line " << row.line << ", frame " << frame << ", " << row.frame_ms << " ms";
    }
    EXPECT_GE(long_frames, 10u);
    // Nor does anything make a frame longer than the game's longest, beyond a
    // poll of error and one frame more: the frame before a hitch may pass
    // unseen, and an interval whose stage grew stays one frame. (A game held
    // off without its stage growing, on a loaded machine, looks like missed
    // frames to any poll, so its longest frame may come out shorter.)
    EXPECT_LE(m.frame_time_ms.max, truth.longest_ms + poll + period_ms);
}

INSTANTIATE_TEST_SUITE_P(FiveHundredAndAThousandFps, FastGameAgainstTruth, ::testing::Values(500, 1000),
                         [](const ::testing::TestParamInfo<int>& info) { return "fps" + std::to_string(info.param); });

}  // namespace
