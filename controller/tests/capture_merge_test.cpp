// Merging ring dumps into one capture, on made-up dumps of a known frame stream.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "capture_file.h"
#include "capture_merge.h"
#include "made_up_rows.h"

namespace {

using frame_report::frame_row;

// A game's frames: when the recorder saw each, and its figures.
struct frame_stream {
    std::vector<double> seen_s;
    bool constant_figures = false;

    // Frames first..last-1 as one dump prints them, its clock offset by
    // `offset_s` (each dump reads the millisecond clock afresh).
    std::vector<frame_row> dump(size_t first, size_t last, double offset_s) const {
        std::vector<frame_row> rows;
        for (size_t i = first; i < last; ++i)
            rows.push_back(made_up_row(std::round((seen_s[i] + offset_s) * 1e4) / 1e4,
                                       i == first ? 0 : std::round((seen_s[i] - seen_s[i - 1]) * 1e5) / 100,
                                       constant_figures ? 4.0 : 1.0 + static_cast<double>(i % 997) / 100));
        return rows;
    }
};

// Frames about every `step` seconds with up to 30 % of jitter, from 10 s on.
frame_stream stream(size_t frames, double step, bool constant_figures) {
    frame_stream s;
    s.constant_figures = constant_figures;
    double t = 10.0;
    uint32_t noise = 12345;
    for (size_t i = 0; i < frames; ++i) {
        s.seen_s.push_back(t);
        noise = noise * 1664525u + 1013904223u;
        t += step * (1.0 + 0.3 * (static_cast<double>(noise >> 8) / 8388608.0 - 1.0));
    }
    return s;
}

// Frames that the merged rows are, by their clock on the opening dump's base.
std::vector<size_t> frames_of(const std::vector<frame_row>& rows, const frame_stream& s, double base_offset) {
    std::vector<size_t> found;
    for (const frame_row& row : rows) {
        size_t best = 0;
        for (size_t i = 1; i < s.seen_s.size(); ++i)
            if (std::fabs(s.seen_s[i] + base_offset - row.clock_s) < std::fabs(s.seen_s[best] + base_offset - row.clock_s))
                best = i;
        found.push_back(best);
    }
    return found;
}

TEST(CaptureMerge, OverlappingDumpsGiveEachFrameOfTheWindowOnceWhateverTheClockOffsets) {
    // Each dump's clock offset: within a millisecond; in whole ticks of a
    // clock that moves every 15.6 ms; or far off, as when the dump's thread is
    // held off between its two clock readings.
    const std::vector<std::vector<double>> offset_sets = {{-0.0004, 0.0005, -0.0009, 0.0, 0.0009, -0.0002},
                                                          {0.0, 0.0156, -0.0156, 0.0, 0.0156, 0.0312},
                                                          {0.0, 0.25, -0.0156, 0.4, -0.2, 0.0}};
    // Constant figures at 1000 fps make clock and history the only way to tell frames apart.
    for (const std::vector<double>& offsets : offset_sets)
    for (bool constant : {false, true}) {
        SCOPED_TRACE(constant ? "constant figures" : "changing figures");
        SCOPED_TRACE("offsets from " + std::to_string(offsets[1]));
        const frame_stream s = stream(3000, 0.0012, constant);
        capture_merger merger;
        merger.open_window(s.dump(0, 500, offsets[0]));
        std::vector<frame_row> merged;
        const size_t ends[] = {900, 901, 1700, 2400, 3000};
        for (size_t d = 0; d < 5; ++d) {
            // Each dump repeats a stretch of the previous ones, as the ring does.
            const std::vector<frame_row> fresh = merger.merge(s.dump(ends[d] > 1000 ? ends[d] - 1000 : 0, ends[d], offsets[d + 1]));
            merged.insert(merged.end(), fresh.begin(), fresh.end());
        }
        const std::vector<size_t> frames = frames_of(merged, s, offsets[0]);
        ASSERT_EQ(merged.size(), 2500u);
        for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i], 500 + i) << "row " << i;
        EXPECT_EQ(merged.front().frame_ms, 0.0);
        for (size_t i = 1; i < merged.size(); ++i)
            ASSERT_NEAR(merged[i].frame_ms, (s.seen_s[500 + i] - s.seen_s[499 + i]) * 1000, 0.0051) << "row " << i;
        for (size_t i = 1; i < merged.size(); ++i) ASSERT_GT(merged[i].clock_s, merged[i - 1].clock_s) << "row " << i;
        EXPECT_EQ(merger.figures().dumps, 6u);
        EXPECT_EQ(merger.figures().rows_merged, 2500u);
        EXPECT_EQ(merger.figures().gaps, 0u);
        EXPECT_FALSE(merger.figures().partial_first_row_dropped);  // the recorder ran before the capture
    }
}

TEST(CaptureMerge, AFreshRecordingsFirstRowIsLeftOutAndTheCaptureStartsAtZero) {
    const frame_stream s = stream(50, 0.016, false);
    capture_merger merger;
    merger.open_window({});
    const std::vector<frame_row> first = merger.merge(s.dump(0, 20, 0));
    ASSERT_EQ(first.size(), 19u);
    EXPECT_EQ(first.front().clock_s, s.dump(1, 2, 0).front().clock_s);
    EXPECT_EQ(first.front().frame_ms, 0.0);
    EXPECT_EQ(first[1].frame_ms, s.dump(0, 20, 0)[2].frame_ms);
    const std::vector<frame_row> next = merger.merge(s.dump(0, 50, 0.0007));
    EXPECT_EQ(next.size(), 30u);
    EXPECT_EQ(merger.figures().duplicates_dropped, 20u);
    // Said in the metadata, so that the report does not drop a second, real interval.
    EXPECT_TRUE(merger.figures().partial_first_row_dropped);
}

TEST(CaptureMerge, DumpsWithoutNewFramesAddNothing) {
    const frame_stream s = stream(100, 0.01, false);
    capture_merger merger;
    merger.open_window(s.dump(0, 100, 0));
    EXPECT_TRUE(merger.merge(s.dump(0, 100, 0.0008)).empty());
    EXPECT_TRUE(merger.merge({}).empty());
    EXPECT_EQ(merger.figures().rows_merged, 0u);
}

TEST(CaptureMerge, ARingThatWrappedBetweenDumpsIsCountedAsAGap) {
    const frame_stream s = stream(400, 0.01, false);
    capture_merger merger;
    merger.open_window(s.dump(0, 100, 0));
    const std::vector<frame_row> before = merger.merge(s.dump(50, 150, 0));
    ASSERT_EQ(before.size(), 50u);
    const std::vector<frame_row> after = merger.merge(s.dump(200, 400, 0.0004));  // frames 150..199 are gone
    ASSERT_EQ(after.size(), 200u);
    EXPECT_EQ(merger.figures().gaps, 1u);
    EXPECT_NEAR(merger.figures().gap_seconds, s.seen_s[200] - s.seen_s[149], 0.0012);
    // The row after the gap carries the time since the row before it.
    EXPECT_NEAR(after.front().frame_ms, (s.seen_s[200] - s.seen_s[149]) * 1000, 1.2);
}

TEST(CaptureMerge, RowsArePrintedAsTheDllPrintsThem) {
    frame_row row;
    row.clock_s = 1234.5678;
    row.frame_ms = 16.67;
    row.game_ms = 4;
    row.game_cp_ms = 1.005;  // the nearest double lies below the tie
    row.draw_ms = 3;
    row.draw_cp_ms = -0.0;
    row.rhit_ms = 2;
    row.gpu_ms = 12.125;  // an exact tie rounds to even
    EXPECT_EQ(format_capture_row(row), "1234.5678,16.67,4.00,1.00,3.00,-0.00,2.00,12.12\r\n");
}

}  // namespace
