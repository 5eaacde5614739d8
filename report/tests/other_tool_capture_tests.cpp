#include <gtest/gtest.h>

#include <cmath>

#include "frame_report/frame_report.h"
#include "test_support.h"

namespace frame_report {
namespace {

const std::string classic_header =
    "Application,ProcessID,SwapChainAddress,Runtime,SyncInterval,PresentFlags,Dropped,TimeInSeconds,"
    "MsBetweenPresents,MsBetweenDisplayChange\r\n";
const std::string overlay_preamble =
    "os,cpu,gpu,ram,kernel,driver,cpuscheduler\n"
    "Linux,\"CPU, 8 cores\",GPU,16384,6.1.0,mesa,performance\n";

class OtherTools : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::fresh_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::string file(const std::string& name, const std::string& text) {
        const auto path = folder / name;
        testing::write_text(path, text);
        return path.string();
    }
    std::filesystem::path folder;
};

TEST_F(OtherTools, ReadsEachFormatWithTheRightIntervals) {
    struct Case {
        std::string name, text, format;
        std::vector<double> intervals;
        double last_clock_s;
        std::vector<std::string> warnings;  // a piece of each warning, in order
    };
    const Case cases[] = {
        {"classic.csv",
         "\xEF\xBB\xBF" + classic_header +
             "game.exe,10,0x1,DXGI,0,0,0,1.000000,16.000,NA\r\n"
             "helper.exe,11,0x2,DXGI,0,0,0,1.005000,5.000,NA\r\n"
             "game.exe,10,0x1,DXGI,0,0,0,1.016000,16.000,16.000\r\n"
             "game.exe,10,0x1,DXGI,0,0,0,NA,NA,NA\r\n"
             "game.exe,10,0x1,DXGI,0,0,0,1.050000,34.000,34.000\r\n"
             "game.exe,10,0x1,DXGI,0,0,0,1.060000,10.000,10.000\r\n",
         "present-csv",
         {16, 16, 34, 10},
         1.06,
         {"2 (Application, SwapChainAddress) pairs in the file; read the most frequent, game.exe 0x1 (4 of 5 rows)",
          "1 row without a time (NA) left out at line 5"}},
        {"later.csv",
         "//GameName=Game\n//Comment=x\n"
         "Application,ProcessID,SwapChainAddress,PresentRuntime,SyncInterval,PresentFlags,AllowsTearing,"
         "PresentMode,CPUStartTimeInMs,FrameTime\n"
         "game.exe,10,0x1,DXGI,0,0,0,Composed,1000.0,NA\n"
         "game.exe,10,0x1,DXGI,0,0,0,Composed,1020.0,20.0\n"
         "game.exe,10,0x1,DXGI,0,0,0,Composed,1030.5,10.5\n"
         "game.exe,10,0x1,DXGI,0,0,0,Composed,1040.5,10.0",
         "present-csv",
         {20, 10.5, 10},
         1.0405,
         {"1 row without a frame interval (NA) kept, with no interval, at line 4"}},
        {"later_ms.csv",
         "Application,ProcessID,SwapChainAddress,PresentRuntime,TimeInMs,MsBetweenPresents\n"
         "game.exe,10,0x1,DXGI,500,8\ngame.exe,10,0x1,DXGI,508,8\ngame.exe,10,0x1,DXGI,520,12\n",
         "present-csv",
         {8, 8, 12},
         0.52,
         {}},
        {"overlay.csv",
         overlay_preamble + "fps,frametime,cpu_load,elapsed\n60,16.6,20,1000000000\n50,20.0,21,1020000000\n"
                            "40,25.0,22,1045000000\n",
         "overlay-csv",
         {16.6, 20, 25},
         1.045,
         {}},
        // Names in any case and order (the tools changed both between versions).
        {"reordered.csv",
         "TimeInSeconds,msBetweenPresents,application,DROPPED\n1.0,10,g.exe,0\n1.01,10,g.exe,1\n1.03,20,g.exe,0\n",
         "present-csv",
         {10, 10, 20},
         1.03,
         {}},
        // Counter ticks only: the rate comes from ticks against intervals, here each frame's start to the next.
        {"counter.csv",
         "Application,SwapChainAddress,CPUStartQPC,FrameTime\ng,0x1,1000000,10\ng,0x1,1100000,20\n"
         "g,0x1,1300000,5\ng,0x1,1350000,NA\n",
         "present-csv",
         {10, 20, 5},
         0.135,
         {"1 row without a frame interval (NA) kept, with no interval, at line 5"}},
        // No clock at all: the timeline is the running sum of the intervals.
        {"no_clock.csv", "Application,MsBetweenPresents\ng,10\ng,20\n", "present-csv", {10, 20}, 0.03, {}},
        // System columns filled on the first row only, quoted, with commas inside; a last row cut off mid-row.
        {"short_rows.csv",
         "Application,TimeInSeconds,MsBetweenPresents,Motherboard,OS,Comment\n"
         "g,1.00,10,\"Board, rev 2\",\"Windows 10 (build 1)\",Test\ng,1.01,10\ng,1.03,20\ng,1.0",
         "present-csv",
         {10, 10, 20},
         1.03,
         {"ends mid-row at line 5 (as when the tool was stopped while writing); read up to line 4"}},
        // The overlay's versioned preamble, and a log whose rows are 100 ms samples of 5 ms frames.
        {"overlay_sampled.csv",
         "v1\n0.8.1\n---SYSTEM INFO---\nos,cpu\nLinux,\"CPU, 8 cores\"\n---FRAME METRICS---\n"
         "fps,frametime,elapsed\n200,5,100000000\n190,5.2,200000000\n210,4.8,300000000\n200,5,400000000\n"
         "200,5,500000000\n",
         "overlay-csv",
         {5, 5.2, 4.8, 5, 5},
         0.5,
         {"the rows are samples, not frames: one row every 100.0 ms (median) while the frame times they carry are "
          "about 5.00 ms"}},
    };
    for (const Case& c : cases) {
        const load_result r = load_capture(file(c.name, c.text));
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error->to_string();
        EXPECT_EQ(r.data.format, c.format) << c.name;
        const std::vector<double> intervals = r.data.frame_intervals_ms();
        ASSERT_EQ(intervals.size(), c.intervals.size()) << c.name;
        for (std::size_t i = 0; i < intervals.size(); ++i) EXPECT_NEAR(intervals[i], c.intervals[i], 1e-9) << c.name;
        EXPECT_NEAR(r.data.rows.back().clock_s, c.last_clock_s, 1e-9) << c.name;
        ASSERT_EQ(r.data.warnings.size(), c.warnings.size()) << c.name;
        for (std::size_t w = 0; w < c.warnings.size(); ++w)
            EXPECT_NE(r.data.warnings[w].find(c.warnings[w]), std::string::npos) << r.data.warnings[w];

        // The engine's timings are not in these files: their metrics are n/a, the others are not.
        const metrics m = compute_metrics(r.data);
        EXPECT_TRUE(std::isnan(m.of(component::gpu).mean)) << c.name;
        EXPECT_TRUE(std::isnan(m.limited_by_gpu_pct)) << c.name;
        EXPECT_EQ(m.intervals, c.intervals.size()) << c.name;
        EXPECT_FALSE(std::isnan(m.frame_time_ms.p99)) << c.name;
    }
}

TEST_F(OtherTools, AppAndSwapChainChooseTheRowsRead) {
    const std::string path = file("several.csv",
                                  "Application,SwapChainAddress,TimeInSeconds,MsBetweenPresents\n"
                                  "game.exe,0x1,1.00,10\ndwm.exe,0x2,1.00,16\ngame.exe,0x1,1.01,10\n"
                                  "game.exe,0x3,1.01,30\ngame.exe,0x1,1.02,10\ndwm.exe,0x2,1.016,16\n");
    struct Case {
        read_options choice;
        std::vector<double> intervals;
        std::string says;  // a piece of the warning, or of the error when no interval is expected
    };
    const Case cases[] = {
        {{}, {10, 10, 10}, "3 (Application, SwapChainAddress) pairs in the file; read the most frequent, game.exe "
                           "0x1 (3 of 6 rows); the others: dwm.exe 0x2 (2 rows), game.exe 0x3 (1 row)"},
        {{"DWM", ""}, {16, 16}, ""},
        {{"game", ""}, {10, 10, 10}, "2 (Application, SwapChainAddress) pairs of \"game\"; read the most frequent"},
        {{"game.exe", "0x3"}, {30}, ""},
        {{"", "0X0000000000000002"}, {16, 16}, ""},
        {{"browser", ""}, {}, "no rows of application \"browser\"; the file holds game.exe (4 rows), dwm.exe (2 rows)"},
        {{"game", "0x9"}, {}, "no rows of swap chain \"0x9\"; the file holds"},
    };
    for (const Case& c : cases) {
        const load_result r = load_capture(path, c.choice);
        const std::string name = c.choice.app + "/" + c.choice.swap_chain;
        if (c.intervals.empty()) {
            ASSERT_FALSE(r.ok()) << name;
            EXPECT_NE(r.error->to_string().find(c.says), std::string::npos) << r.error->to_string();
            continue;
        }
        ASSERT_TRUE(r.ok()) << name << ": " << r.error->to_string();
        EXPECT_EQ(r.data.frame_intervals_ms(), c.intervals) << name;
        ASSERT_EQ(r.data.warnings.size(), c.says.empty() ? 0u : 1u) << name;
        if (!c.says.empty()) {
            EXPECT_NE(r.data.warnings[0].find(c.says), std::string::npos) << r.data.warnings[0];
        }
    }
}

TEST_F(OtherTools, AnalyserSessionGivesOneCapturePerRun) {
    const std::string path = file("session.json",
                                  R"({"Hash":"x","Info":{},"Runs":[
        {"CaptureData":{"TimeInSeconds":[0,0.01,0.03],"MsBetweenPresents":[7,10,20]}},
        {"CaptureData":{"TimeInSeconds":[0,0.005,0.01,0.02],"MsBetweenPresents":[null,5,5,10]}}]})");
    const std::vector<load_result> runs = load_captures(path);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].data.frame_intervals_ms(), (std::vector<double>{7, 10, 20}));
    EXPECT_EQ(runs[1].data.frame_intervals_ms(), (std::vector<double>{5, 5, 10}));
    EXPECT_EQ(runs[1].data.source, path + " run 2");
    // Read as one capture, the first run is taken and the rest named in a warning.
    const load_result first = load_capture(path);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.data.rows.size(), 3u);
    ASSERT_EQ(first.data.warnings.size(), 1u);
    EXPECT_NE(first.data.warnings[0].find("holds 2 runs"), std::string::npos);
}

TEST_F(OtherTools, MalformedFilesNameFileAndLine) {
    struct Case {
        std::string name, text, location;
    };
    const std::string row = "game.exe,10,0x1,DXGI,0,0,0,1.0,16.0,16.0\r\n";
    const Case cases[] = {
        {"no_interval.csv", "Application,ProcessID,SwapChainAddress,TimeInSeconds\r\ngame.exe,1,0x1,1.0\r\n",
         ":1: present-capture header has no MsBetweenPresents"},
        {"short_row.csv", classic_header + row + "game.exe,10,0x1\r\n", ":3: expected 10 comma-separated fields, found 3"},
        {"bad_number.csv", "\xEF\xBB\xBF//Comment=a\r\n" + classic_header + row + "game.exe,10,0x1,DXGI,0,0,0,1.1,abc,1\r\n",
         ":4: field \"MsBetweenPresents\" is not a number: \"abc\""},
        {"negative.csv", classic_header + row + "game.exe,10,0x1,DXGI,0,0,0,1.1,-3,1\r\n", ":3: negative frame interval"},
        {"header_only.csv", classic_header, ":2: no frames recorded"},
        {"no_interval.csv", classic_header + "game.exe,10,0x1,DXGI,0,0,0,1.0,NA,NA\r\n", ":3: no frame interval recorded"},
        {"overlay_no_frametime.csv", overlay_preamble + "fps,elapsed\n60,16\n", ":5: overlay log has no header"},
        {"overlay_bad_row.csv", overlay_preamble + "fps,frametime,elapsed\n60,16,1000\n60,x,2000\n",
         ":5: field \"frametime\""},
        {"overlay_cut.csv", "os,cpu,gpu,ram,kernel,driver,cpuscheduler\n", ":2: overlay log has no header"},
        {"broken.json", "{\n  \"Runs\": [\n    {,\n", ":3: not valid JSON"},
        {"no_runs.json", "{\"Info\": {}}\n", ": JSON session has no \"Runs\""},
        {"huge_number.json", "{\"cl,0\":24444444E2222,1", ": not valid JSON (a number out of range)"},
    };
    for (const Case& c : cases) {
        const std::string path = file(c.name, c.text);
        const load_result r = load_capture(path);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error->to_string().find(path + c.location), std::string::npos) << r.error->to_string();
        EXPECT_EQ(r.error->to_string().find('\n'), std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace frame_report
