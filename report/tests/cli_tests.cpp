#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

#include "run_cli.h"
#include "test_support.h"

namespace frame_report {
namespace {

using testing::cli_result;
using testing::run;

std::size_t line_count(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::fresh_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        hand = file("hand.csv", testing::hand_made_capture_text());
    }
    std::string file(const std::string& name, const std::string& text) {
        const auto path = folder / name;
        testing::write_text(path, text);
        return path.string();
    }
    std::filesystem::path folder;
    std::string hand;
};

TEST_F(Cli, PrintsTheTableAndWarnsAboutTornRows) {
    const cli_result r = run({hand});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Frame time P99.9"), std::string::npos);
    EXPECT_NE(r.out.find("38.20"), std::string::npos);
    EXPECT_EQ(line_count(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("warning"), std::string::npos);
    EXPECT_NE(r.err.find("line 2"), std::string::npos);
}

TEST_F(Cli, JsonOptionPrintsJsonOnly) {
    const cli_result r = run({"--json", hand});
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc.at("metrics").at("intervals"), 10);
    EXPECT_TRUE(doc.at("metrics").at("time_below_fps").contains("fps144"));
}

TEST_F(Cli, TimeBelowThresholdsAreAnOption) {
    const cli_result r = run({"--json", "--below-fps", "50,75.5", hand});
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json below = nlohmann::json::parse(r.out).at("metrics").at("time_below_fps");
    EXPECT_EQ(below.size(), 2u);
    EXPECT_NEAR(below.at("fps75_50").at("pct").get<double>(), 100.0 * 60 / 140, 1e-9);  // 20 and 40 ms
    EXPECT_EQ(run({"--below-fps", "0", hand}).code, 2);
}

TEST_F(Cli, CompareWritesPlotAndSummaryRowsForBoth) {
    const std::string other = file("other.csv", testing::hand_made_capture_text("\n"));
    const std::string plot = (folder / "plot.svg").string();
    const std::string csv = (folder / "runs.csv").string();
    const cli_result r = run({"compare", hand, other, "--json", "--plot", plot, "--summary-csv", csv});
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc.at("comparison").at("fps").at("average").at("delta"), 0.0);
    EXPECT_EQ(line_count(testing::read_text(csv)), 3u);
    EXPECT_NE(testing::read_text(plot).find("</svg>"), std::string::npos);
}

TEST_F(Cli, BadCapturesFailWithOneLineNamingFileAndLine) {
    struct Case {
        std::string name, text, location;
    };
    const std::string header = "clock,frame,game,game_cp,draw,draw_cp,rhit,gpu\r\n";
    const std::string row = "1.0000,0.00,1.00,1.00,1.00,1.00,1.00,1.00\r\n";
    const Case cases[] = {
        {"wrong_header.csv", "time,frame\r\n" + row, ":1: "},
        {"header_only.csv", header, ":2: no frames recorded"},
        {"malformed.csv", header + row + "1.0100,10.00,x,1,1,1,1,1\r\n", ":3: "},
    };
    for (const Case& c : cases) {
        const std::string path = file(c.name, c.text);
        const cli_result r = run({path});
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_EQ(line_count(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(path + c.location), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << c.name;
    }
    const cli_result missing = run({"compare", hand, (folder / "absent.csv").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("absent.csv: cannot open file"), std::string::npos) << missing.err;
}

TEST_F(Cli, BadOptionsFailWithExitCodeTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},                          // no capture
        {"--bogus", hand},           // unknown option
        {hand, "--plot"},            // option without its value
        {"compare", hand},           // compare needs two captures
        {"compare", hand, hand, hand},
        {hand, "compare", hand, hand},  // one capture and a comparison
        {"runs", hand},                 // a set needs two runs
        {hand, "--", hand},             // "--" belongs to compare
        {"compare", hand, "--"},        // an empty B set
        {"runs", hand, hand, "--plot", "x.svg"},
        {hand, "--html", "page.svg"},  // a page needs .html or .htm
        {"export", "--format", "present-csv", "--html", "x.html", hand, "out.csv"},
        {"runs", hand, hand, "--outlier-pct", "-1"},
        {"runs", hand, hand, "--outlier-pct", "abc"},
        {"export", "--format", "bogus", hand, "out.csv"},
        {"export", "--format", "present-csv", hand},  // no output file
        {"export", "--format", "present-csv", hand, hand, "out.csv"},
        {"export", "--format", "present-csv", hand, hand},  // would overwrite its capture
    };
    for (const auto& args : cases) {
        const cli_result r = run(args);
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
        EXPECT_NE(r.err.find("error"), std::string::npos) << ::testing::PrintToString(args);
        EXPECT_TRUE(r.out.empty());
    }
    // A range is named in the option's own terms, not as the bounds of a double.
    const cli_result pct = run({"runs", hand, hand, "--outlier-pct", "abc"});
    EXPECT_EQ(line_count(pct.err), 1u) << pct.err;
    EXPECT_NE(pct.err.find("--outlier-pct must be a percentage of 0 or more, not \"abc\""), std::string::npos)
        << pct.err;
}

TEST_F(Cli, UnwritablePlotOrPageFails) {
    for (const std::string option : {"--plot", "--html"}) {
        const std::string name = option == "--plot" ? "plot.svg" : "page.html";
        const cli_result r = run({hand, option, (folder / "no" / "such" / "dir" / name).string()});
        EXPECT_EQ(r.code, 1) << option;
        EXPECT_EQ(line_count(r.err), 2u) << r.err;  // the torn-row warning, then the error
        EXPECT_NE(r.err.find(name + ": cannot write file"), std::string::npos) << r.err;
    }
}

TEST_F(Cli, HelpDescribesUsage) {
    const cli_result r = run({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* word : {"Usage", "--json", "--summary-csv", "--plot", "--html", "compare"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// 50 rows, every interval `ms`.
std::string steady_capture(double ms) {
    std::string text = "clock,frame,game,game_cp,draw,draw_cp,rhit,gpu\n";
    double clock = 1.0;
    for (int i = 0; i < 50; ++i, clock += ms / 1000.0) {
        char row[128];
        std::snprintf(row, sizeof row, "%.4f,%.2f,1.00,0.00,2.00,0.00,0.00,3.00\n", clock, i == 0 ? 0.0 : ms);
        text += row;
    }
    return text;
}

TEST_F(Cli, SeveralCapturesEachReportedAndArrayInJson) {
    const std::string other = file("other.csv", steady_capture(20));
    const std::string csv = (folder / "runs.csv").string();
    const cli_result table = run({hand, other, "--summary-csv", csv});
    ASSERT_EQ(table.code, 0) << table.err;
    EXPECT_NE(table.out.find("Capture: " + hand), std::string::npos);
    EXPECT_NE(table.out.find("Capture: " + other), std::string::npos);
    EXPECT_EQ(line_count(testing::read_text(csv)), 3u);
    const cli_result json = run({"--json", hand, other});
    ASSERT_EQ(json.code, 0) << json.err;
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    ASSERT_TRUE(doc.is_array());
    EXPECT_EQ(doc.at(1).at("metrics").at("fps").at("average"), 50.0);
}

TEST_F(Cli, RunsAndCompareOfSetsWithLabelsFromMetadata) {
    std::vector<std::string> a, b;
    const double a_ms[] = {20.0, 20.1, 19.9}, b_ms[] = {19.0, 19.1, 18.9};
    for (int i = 0; i < 3; ++i) {
        a.push_back(file("a" + std::to_string(i) + ".csv", steady_capture(a_ms[i])));
        b.push_back(file("b" + std::to_string(i) + ".csv", steady_capture(b_ms[i])));
    }
    testing::write_text(folder / "a0.json", R"({"format": 1, "capture": {"label": "low settings 1"}})");
    const cli_result runs = run({"runs", a[0], a[1], a[2], "--json"});
    ASSERT_EQ(runs.code, 0) << runs.err;
    const nlohmann::json spread = nlohmann::json::parse(runs.out);
    EXPECT_EQ(spread.at("runs").at(0).at("label"), "low settings 1");
    EXPECT_EQ(spread.at("runs").at(1).at("label"), "a1.csv");
    EXPECT_NEAR(spread.at("metrics").at("frame_time_ms").at("mean").at("mean").get<double>(), 20.0, 1e-9);

    std::vector<std::string> args = {"compare", a[0], a[1], a[2], "--", b[0], b[1], b[2]};
    const cli_result table = run(args);
    ASSERT_EQ(table.code, 0) << table.err;
    EXPECT_NE(table.out.find("low settings 1"), std::string::npos);
    EXPECT_NE(table.out.find("Welch"), std::string::npos);
    args.insert(args.begin() + 1, "--json");
    const nlohmann::json doc = nlohmann::json::parse(run(args).out);
    EXPECT_EQ(doc.at("comparison").at("fps").at("average").at("verdict"), "B higher");
    EXPECT_EQ(doc.at("comparison").at("frame_time_ms").at("mean").at("verdict"), "B lower");

    const cli_result single = run({"compare", a[0], b[0]});
    ASSERT_EQ(single.code, 0) << single.err;
    EXPECT_NE(single.out.find("Delta %"), std::string::npos);
    EXPECT_NE(single.out.find("No verdict"), std::string::npos);
}

TEST_F(Cli, ExportWritesBothFormatsThatReadBack) {
    // The controller's metadata file beside the capture.
    testing::write_text(folder / "hand.json", R"({"format": 1,
        "game": {"exe_name": "Game.exe", "exe_path": "C:\\g\\Game.exe", "pid": 4242},
        "capture": {"file": "hand.csv", "start_utc": "2026-12-16T18:20:05.250Z", "label": "", "comment": "c"},
        "system": {"os": "Windows 10.0.19045", "wine": null, "cpu": "Test CPU",
                   "gpus": [{"name": "GPU One", "driver_version": "1"}, {"name": "GPU Two"}]}})");
    for (const char* format : {"present-csv", "analyser-json"}) {
        const std::string out = (folder / (std::string("out.") + format)).string();
        const cli_result r = run({"export", "--format", format, "--preamble", hand, out});
        ASSERT_EQ(r.code, 0) << r.err;
        const cli_result back = run({"--json", out});
        ASSERT_EQ(back.code, 0) << back.err;
        EXPECT_EQ(nlohmann::json::parse(back.out).at("metrics").at("intervals"), 10) << format;
    }
    const std::string csv = testing::read_text(folder / "out.present-csv");
    for (const char* piece : {"//GameName=Game\n", "//CreationDate=2026-12-16\n//CreationTime=18:20:05\n",
                              "//GPU=GPU One, GPU Two\n", "\nGame.exe,4242,0x0000000000000000,"})
        EXPECT_NE(csv.find(piece), std::string::npos) << piece;
    const nlohmann::json session = nlohmann::json::parse(testing::read_text(folder / "out.analyser-json"));
    EXPECT_EQ(session.at("Info").at("ProcessName"), "Game.exe");
    EXPECT_EQ(session.at("Info").at("OS"), "Windows 10.0.19045");
}

TEST_F(Cli, HtmlPageOfACaptureAndOfAComparison) {
    testing::write_text(folder / "hand.json", R"({"format": 1, "capture": {"label": "<low>"}, "system": {"gpus": []}})");
    const std::string other = file("other.csv", steady_capture(20));
    const std::string page = (folder / "page.HTM").string();
    const cli_result one = run({hand, "--html", page});
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_NE(one.out.find("Frame time P99.9"), std::string::npos);  // the table still goes to standard output
    std::string html = testing::read_text(page);
    EXPECT_NE(html.find("<title>hand.csv</title>"), std::string::npos);
    EXPECT_NE(html.find("<td>&lt;low&gt;</td>"), std::string::npos);

    const cli_result two = run({"compare", hand, other, "--html", page});
    ASSERT_EQ(two.code, 0) << two.err;
    html = testing::read_text(page);
    EXPECT_NE(html.find("<title>hand.csv vs other.csv</title>"), std::string::npos);
    EXPECT_NE(html.find("<td>&lt;low&gt;</td>"), std::string::npos);
    EXPECT_NE(html.find("No metadata file beside this capture (other.json)."), std::string::npos);
    EXPECT_NE(html.find("No verdict"), std::string::npos);
}

}  // namespace
}  // namespace frame_report

namespace frame_report {
namespace {

// What a user may point the report at by mistake, or as a glob gives it: each
// case ends in the documented exit status, and an error is one short line.
TEST_F(Cli, WhateverAUserPointsTheReportAt) {
    const std::string steady = file("steady.csv", steady_capture(20));
    testing::write_text(folder / "steady.json", R"({"format": 1, "capture": {"file": "steady.csv", "label": "run one"}})");
    // A capture whose tool was stopped mid-row: the last line has no line end and too few fields.
    const std::string text = steady_capture(20);
    const std::string cut = file("cut.csv", text + "2.0000,20.00,1.0");
    std::string binary = "\x7f" "ELF\x02\x01\x01";
    for (int i = 0; i < 4000; ++i) binary += static_cast<char>(i % 32);
    const std::string elf = file("game.exe", binary);
    const std::string csv = (folder / "summary.csv").string();
    testing::write_text(csv, "file,frames\nold.csv,3\n");
    const std::string two_apps = file("two_apps.csv",
                                      "Application,SwapChainAddress,TimeInSeconds,MsBetweenPresents\n"
                                      "game.exe,0x1,1.0,10\ngame.exe,0x1,1.01,10\ndwm.exe,0x2,1.02,16\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;  // a piece of standard error
    };
    const Case cases[] = {
        {{folder.string()}, 1, "is a folder, not a capture"},
        {{steady, (folder / "steady.json").string()}, 0, ""},  // a glob: the metadata file is the capture's
        {{(folder / "steady.json").string()}, 0, ""},         // the metadata file alone stands for its capture
        {{elf}, 1, "not a capture: binary data"},
        {{cut}, 0, "ends mid-row at line 52"},
        {{steady, "--summary-csv", csv}, 1, "summary.csv: its header has other columns"},
        {{"compare", steady, "--", steady, "--json"}, 2, "options go before \"--\""},
        {{"--app", "browser", two_apps}, 1, "no rows of application \"browser\"; the file holds game.exe (2 rows), dwm.exe (1 row)"},
        {{"--app", "dwm", two_apps}, 0, ""},
    };
    for (const Case& c : cases) {
        const cli_result r = run(c.args);
        const std::string args = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.code, c.code) << args << "\n" << r.err;
        if (c.says.empty()) {
            EXPECT_TRUE(r.err.empty()) << args << "\n" << r.err;
        } else {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << args << "\n" << r.err;
            EXPECT_EQ(line_count(r.err), 1u) << args << "\n" << r.err;
        }
        EXPECT_LT(r.err.size(), 400u) << args;
        EXPECT_EQ(std::count_if(r.err.begin(), r.err.end(), [](char ch) { return ch != '\n' && ch >= 0 && ch < 0x20; }),
                  0)
            << args;
    }
    // The glob read the capture once, under the label of its metadata.
    const cli_result glob = run({"--json", steady, (folder / "steady.json").string()});
    EXPECT_EQ(nlohmann::json::parse(glob.out).at("file"), steady);
    // The cut-off capture is read up to its last complete row.
    EXPECT_EQ(nlohmann::json::parse(run({"--json", cut}).out).at("metrics").at("intervals"), 49);
}

}  // namespace
}  // namespace frame_report
