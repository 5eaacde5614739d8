// The DLL inside the stand-in game: sample and flush at known frames, and
// frame_times.txt read back byte for byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame_values.h"
#include "process_runner.h"
#include "stand_in_run.h"

namespace {

const std::string zeros = "ok 0 0.000 0.000 0.000 0.000 0.000 0.000\r\n";

// The line the DLL must write for samples at frames first..last of a pattern,
// with the same arithmetic and the same printf.
std::string expected_line(value_pattern pattern, uint64_t first, uint64_t last) {
    const double ms_per_cycle = (1.0 / 3.0e9) * 1000.0;
    double sums[6] = {};
    for (uint64_t n = first; n <= last; ++n) {
        const frame_counts c = counts_for_frame(pattern, n);
        const uint32_t v[6] = {c.game, c.game_cp, c.draw, c.draw_cp, c.rhit, c.gpu};
        for (int i = 0; i < 6; ++i) sums[i] += static_cast<double>(v[i]) * ms_per_cycle;
    }
    const uint32_t count = static_cast<uint32_t>(last - first + 1);
    char line[512];
    int used = std::snprintf(line, sizeof line, "ok %u", count);
    for (double s : sums) used += std::snprintf(line + used, sizeof line - used, " %.3f", s / count);
    return std::string(line) + "\r\n";
}

TEST(SummaryEndToEnd, ConstantValuesGiveTheExactLine) {
    const auto run = run_stand_in("stand_in_game", {"--pattern", "constant", "--frames", "30", "--call", "5-14:sample",
                                                    "--call", "20:flush"});
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.file("frame_times.txt"), "ok 10 4.000 1.000 3.000 0.800 2.000 5.000\r\n");
}

TEST(SummaryEndToEnd, ChangingValuesAverageOverTheSampledFrames) {
    const auto run = run_stand_in("stand_in_game", {"--fps", "500", "--frames", "400", "--call", "17-316:sample",
                                                    "--call", "350:flush"});
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.file("frame_times.txt"), expected_line(value_pattern::ramp, 17, 316));
}

TEST(SummaryEndToEnd, PeriodsRestartAtEveryFlush) {
    // flush before any sample, a period, then two flushes in a row
    const auto run = run_stand_in("stand_in_game", {"--frames", "40", "--call", "2:flush", "--call", "3:sample",
                                                    "--call", "4:flush", "--call", "10-12:sample", "--call", "13:flush",
                                                    "--call", "14:flush"});
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.file("frame_times.txt"), zeros);

    const auto first_only = run_stand_in("stand_in_game", {"--frames", "10", "--call", "2:flush"});
    EXPECT_EQ(first_only.file("frame_times.txt"), zeros);
    const auto one_period = run_stand_in("stand_in_game", {"--frames", "20", "--call", "2:flush", "--call",
                                                           "10-12:sample", "--call", "13:flush"});
    EXPECT_EQ(one_period.file("frame_times.txt"), expected_line(value_pattern::ramp, 10, 12));
}

TEST(SummaryEndToEnd, NullRhiMakesEverySnapshotFail) {
    const auto run = run_stand_in("stand_in_game", {"--null-rhi", "--frames", "30", "--call", "1-20:sample",
                                                    "--call", "21:flush"});
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.file("frame_times.txt"), zeros);
}

TEST(SummaryEndToEnd, GpuQueryThatRaisesIsSurvived) {
    const auto run = run_stand_in("stand_in_game", {"--pattern", "constant", "--gpu-fault", "raise",
                                                    "--gpu-fault-every", "2", "--frames", "30", "--call",
                                                    "1-20:sample", "--call", "21:flush"});
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.file("frame_times.txt"), "ok 10 4.000 1.000 3.000 0.800 2.000 5.000\r\n");
}

struct failing_build {
    const char* exe;
    const char* line;
};

TEST(SummaryEndToEnd, FailedLocationWritesTheSameErrorOnEveryFlush) {
    const failing_build builds[] = {
        {"stand_in_game_twice", "error stat unit's DrawStat matched twice (game updated?)\r\n"},
        {"stand_in_game_without_routine", "error stat unit's DrawStat not found (game updated?)\r\n"},
        {"stand_in_game_odd_slot", "error odd RHI slot 0x1ac\r\n"},
    };
    for (const failing_build& b : builds) {
        const auto once = run_stand_in(b.exe, {"--frames", "20", "--call", "1-5:sample", "--call", "6:flush"});
        EXPECT_EQ(once.file("frame_times.txt"), b.line) << b.exe;
        // First call a flush, then again after samples: still the same line.
        const auto again = run_stand_in(b.exe, {"--frames", "20", "--call", "1:flush", "--call", "2-5:sample",
                                                "--call", "6:record", "--call", "7:flush"});
        EXPECT_EQ(again.file("frame_times.txt"), b.line) << b.exe;
    }
}

}  // namespace

namespace {

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

TEST(SummaryEndToEnd, FolderPathTooLongForTheFilesWritesNothingAnywhere) {
    // The module's own file name does not fit in 260 characters: a cut name
    // would point at one of the folders above it.
    const std::string root = make_temp_dir("ft_long");
    std::string dir = root;
    std::vector<std::string> folders = {dir};
    for (char c : {'a', 'b', 'c'}) {
        dir += std::string(100, c) + "\\";
        folders.push_back(dir);
        ASSERT_TRUE(CreateDirectoryW(widen("\\\\?\\" + dir).c_str(), nullptr));
    }
    ASSERT_GT(dir.size() + std::string("pellvar_frame_times.dll").size(), 260u);
    const std::string dll = "\\\\?\\" + dir + "pellvar_frame_times.dll";
    ASSERT_TRUE(CopyFileW(widen(build_file("pellvar_frame_times.dll")).c_str(), widen(dll).c_str(), FALSE));

    const int code = run_program(build_file("host/stand_in_game.exe"),
                                 {"--quiet", "--frames", "30", "--dll", dll, "--call", "2-5:sample", "--call", "6:flush",
                                  "--call", "7:record", "--call", "25:record_dump"},
                                 root + "game.log");
    ASSERT_EQ(code, 0) << read_file(root + "game.log");
    for (const std::string& folder : folders)
        for (const char* name : {"frame_times.txt", "frame_record.csv"})
            EXPECT_EQ(GetFileAttributesW(widen("\\\\?\\" + folder + name).c_str()), INVALID_FILE_ATTRIBUTES)
                << name << " in " << folder.size() << "-character folder";
}

}  // namespace
