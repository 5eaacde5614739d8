// The recorder inside the stand-in game, checked against the game's own log
// of every frame it produced.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "process_runner.h"
#include "stand_in_run.h"
#include "truth_log.h"

namespace {

const char header[] = "clock,frame,game,game_cp,draw,draw_cp,rhit,gpu";
// The recorder stamps a frame up to one poll after the game changed it; under
// Wine a poll is about 1.2 ms, and a busy machine may delay a poll further.
constexpr double interval_tolerance_ms = 25.0;

struct matched_dump {
    std::vector<csv_row> rows;
    std::vector<size_t> truth_index;  // the frame each row is
};

// Every row must be a frame the game produced, in the game's order.
matched_dump match_rows(const stand_in_run& run, const truth_log& truth) {
    matched_dump out;
    std::string head;
    EXPECT_TRUE(parse_dump(run.file("frame_record.csv"), head, out.rows));
    EXPECT_EQ(head, header);
    size_t next = 0;
    for (size_t r = 0; r < out.rows.size(); ++r) {
        size_t j = next;
        while (j < truth.frames.size() && truth.frames[j].values != out.rows[r].values) ++j;
        EXPECT_LT(j, truth.frames.size()) << "row " << r << " is no frame of the game, or out of order: "
                                          << out.rows[r].values;
        if (j >= truth.frames.size()) break;
        out.truth_index.push_back(j);
        next = j + 1;
    }
    return out;
}

TEST(RecordingEndToEnd, RowsAreTheGamesFramesInOrderWithTrueIntervals) {
    const auto run = run_stand_in("stand_in_game", {"--fps", "100", "--frames", "400", "--call", "20:record", "--call", "30:record", "--call",
                                                    "390:record_dump"});
    ASSERT_EQ(run.exit_code, 0);
    const truth_log truth = read_truth_log(run.dir + "truth.csv");
    ASSERT_EQ(truth.frames.size(), 400u);
    const matched_dump dump = match_rows(run, truth);
    ASSERT_GT(dump.rows.size(), 300u);  // 10 ms frames, polled every ~1.2 ms
    EXPECT_GE(dump.truth_index.front(), 20u);
    EXPECT_EQ(dump.rows.front().frame, 0.0);
    for (size_t r = 1; r < dump.truth_index.size(); ++r) {
        EXPECT_GT(dump.rows[r].clock, dump.rows[r - 1].clock) << "row " << r;
        const auto& now = truth.frames[dump.truth_index[r]];
        const auto& before = truth.frames[dump.truth_index[r - 1]];
        const double true_ms = (now.qpc - before.qpc) * 1000.0 / truth.frequency;
        EXPECT_NEAR(dump.rows[r].frame, true_ms, interval_tolerance_ms) << "row " << r;
    }
}

TEST(RecordingEndToEnd, ASnapshotDuringWhichTheNextFrameBeganIsNotRecorded) {
    // Every GPU-time query first writes the next frame's figures, as a game
    // does when the recorder is held up mid-snapshot: such a row would mix two frames.
    const auto run = run_stand_in("stand_in_game", {"--fps", "100", "--frames", "300", "--gpu-fault", "advance",
                                                    "--call", "10:record", "--call", "290:record_dump"});
    ASSERT_EQ(run.exit_code, 0);
    const matched_dump dump = match_rows(run, read_truth_log(run.dir + "truth.csv"));
    EXPECT_GT(dump.truth_index.size(), 100u);
    EXPECT_EQ(dump.truth_index.size(), dump.rows.size());
}

TEST(RecordingEndToEnd, DumpWithoutRecordingWritesTheHeaderOnly) {
    // As the first export ever called, and after a failed location.
    const auto first = run_stand_in("stand_in_game", {"--frames", "10", "--call", "2:record_dump"});
    EXPECT_EQ(first.file("frame_record.csv"), std::string(header) + "\r\n");
    const auto failed = run_stand_in("stand_in_game_twice", {"--frames", "60", "--call", "2:record", "--call",
                                                             "50:record_dump"});
    EXPECT_EQ(failed.file("frame_record.csv"), std::string(header) + "\r\n");
}

TEST(RecordingEndToEnd, UnreadableCountsSkipPollsAndRecordingResumes) {
    const auto run = run_stand_in("stand_in_game", {"--fps", "100", "--frames", "300", "--unreadable", "100:200", "--call", "10:record", "--call",
                                                    "290:record_dump"});
    ASSERT_EQ(run.exit_code, 0);
    const truth_log truth = read_truth_log(run.dir + "truth.csv");
    const matched_dump dump = match_rows(run, truth);
    ASSERT_FALSE(dump.truth_index.empty());
    size_t before = 0, after = 0;
    for (size_t j : dump.truth_index) {
        const uint64_t frame = truth.frames[j].frame;
        EXPECT_TRUE(frame < 100 || frame >= 200) << frame;
        (frame < 100 ? before : after) += 1;
    }
    EXPECT_GT(before, 50u);
    EXPECT_GT(after, 50u);
}

}  // namespace
