// A bench pass's set from its run files: which runs count, which are poor,
// and what set.json and the printed summary say about them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_set.h"
#include "capture_file.h"
#include "made_up_rows.h"

namespace {

// A 100 fps capture of `frames` rows; `hole_at` > 0 leaves the recorder blind for half a second there.
std::string capture_text(size_t frames, size_t hole_at) {
    std::string text = "clock,frame,game,game_cp,draw,draw_cp,rhit,gpu\r\n";
    double clock = 20.0;
    for (size_t i = 0; i < frames; ++i) {
        const double step = i == 0 ? 0 : i == hole_at ? 0.5 : 0.01 + 0.0002 * static_cast<double>(i % 5);
        clock += step;
        text += format_capture_row(made_up_row(clock, step * 1000, 4 + static_cast<double>(i % 7) / 10));
    }
    return text;
}

TEST(BenchSet, OnlyFullRunsCountPoorOnesAreNamedAndCutShortOnesKeptApart) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "bench_set_test_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    struct run_file {
        const char* name;
        size_t hole_at;
        const char* stopped_by;
    };
    const run_file files[] = {{"run1.csv", 0, "time"},
                              {"run2.csv", 0, "time"},
                              {"run3.csv", 150, "time"},  // half a second unseen: unreliable
                              {"run4.csv", 0, "ctrl_c"}};
    bench_set set;
    set.name = "base_2026-01-02_03-04-05";
    set.folder = folder;
    set.runs_asked = 5;
    set.seconds = 3;
    set.ended_by = "ctrl_c";
    for (int i = 0; i < 4; ++i) {
        FILE* f = std::fopen((folder + files[i].name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string text = capture_text(300, files[i].hole_at);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        set.runs.push_back(read_bench_run(folder, files[i].name, "x.json", i + 1, files[i].stopped_by));
        DeleteFileA((folder + files[i].name).c_str());
    }
    RemoveDirectoryA(folder.c_str());

    EXPECT_FALSE(set.runs[0].poor_health());
    ASSERT_TRUE(set.runs[2].poor_health()) << testing::PrintToString(set.runs[2].warnings);
    const nlohmann::json json = nlohmann::json::parse(set_json(set));
    ASSERT_EQ(json["runs"].size(), 3u);
    EXPECT_EQ(json["runs"][2]["health"], "poor");
    EXPECT_EQ(json["runs"][0]["health"], "good");
    ASSERT_EQ(json["runs_cut_short"].size(), 1u);
    EXPECT_EQ(json["runs_cut_short"][0]["run"], 4);
    EXPECT_EQ(json["pass"]["ended_by"], "ctrl_c");
    // The set's figures are over the three full runs only.
    double sum = 0;
    for (int i = 0; i < 3; ++i) sum += json["runs"][i]["figures"]["fps.average"].get<double>();
    EXPECT_NEAR(json["metrics"]["fps"]["average"]["mean"].get<double>(), sum / 3, 1e-9);
    EXPECT_EQ(json["metrics"]["fps"]["average"]["values"].size(), 3u);

    const std::string summary = set_summary(set);
    EXPECT_NE(summary.find("runs counted: 3 of 5"), std::string::npos) << summary;
    EXPECT_NE(summary.find("  run 3: unreliable capture"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("  run 1:"), std::string::npos) << summary;
    EXPECT_NE(summary.find("run 4 did not run its full time (ctrl_c)"), std::string::npos) << summary;
    EXPECT_NE(summary.find("average FPS        mean "), std::string::npos) << summary;
}

}  // namespace
