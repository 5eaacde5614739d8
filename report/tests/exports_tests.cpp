#include <gtest/gtest.h>

#include <sstream>

#include "frame_report/frame_report.h"
#include "test_support.h"

namespace frame_report {
namespace {

capture hand_made() {
    std::istringstream in(testing::hand_made_capture_text());
    load_result r = parse_capture(in, "hand.csv");
    EXPECT_TRUE(r.ok());
    return r.data;
}

capture_metadata hand_metadata() {
    capture_metadata m;
    m.label = "Hand, made";
    m.exe_name = "game.exe";
    m.pid = "4242";
    m.start = "2026-12-16T18:20:05Z";
    m.cpu = "Test CPU";
    m.gpu = "Test GPU";
    m.os = "Windows 10";
    m.comment = "two lines\nof comment";
    return m;
}

// Gold files sit in tests/gold (copied beside the test program). On a
// difference the output is written as gold/NAME.actual to look at or adopt.
void expect_gold(const std::string& name, const std::string& actual) {
    const std::string gold = testing::read_text("gold/" + name);
    if (gold != actual) testing::write_text("gold/" + name + ".actual", actual);
    EXPECT_EQ(gold, actual) << "gold/" << name << " differs; see gold/" << name << ".actual";
}

TEST(Exports, PresentCsvMatchesGold) {
    expect_gold("present_csv_export.csv", present_csv_export(hand_made(), hand_metadata(), true));
    const std::string plain = present_csv_export(hand_made(), std::nullopt, false);
    EXPECT_EQ(plain.rfind(
                  "Application,ProcessID,SwapChainAddress,Runtime,SyncInterval,PresentFlags,AllowsTearing,PresentMode,"
                  "Dropped,TimeInSeconds,MsBetweenPresents,MsBetweenDisplayChange,MsInPresentAPI,"
                  "MsUntilRenderComplete,MsUntilDisplayed,MsGameThread,MsRenderThread,MsGPU\nunknown,0,",
                  0),
              0u);
}

TEST(Exports, AnalyserJsonMatchesGold) {
    const capture cap = hand_made();
    expect_gold("analyser_json_export.json", analyser_json_export({&cap, &cap}, hand_metadata()));
}

// Export, read back, and compare every interval, the clocks (from the first
// row) and, where the format carries them, the engine's times.
TEST(Exports, RoundTripsKeepTheIntervals) {
    const capture original = hand_made();
    capture foreign = testing::capture_from_intervals({16.667, 33.333, 8.125});
    foreign.has_timing.fill(false);
    for (const capture* cap : std::vector<const capture*>{&original, &foreign}) {
        const std::string texts[] = {present_csv_export(*cap, hand_metadata(), true),
                                     analyser_json_export({cap}, std::nullopt)};
        for (const std::string& text : texts) {
            std::istringstream in(text);
            const load_result back = parse_capture(in, "exported");
            ASSERT_TRUE(back.ok()) << back.error->to_string();
            EXPECT_EQ(back.data.frame_intervals_ms(), cap->frame_intervals_ms()) << text.substr(0, 40);
            // The session holds only rows with an interval; the CSV holds every row.
            const bool csv = back.data.format == "present-csv";
            std::vector<double> clocks;
            for (const frame_row& row : cap->rows)
                if (csv || row.has_interval) clocks.push_back(row.clock_s - cap->rows[0].clock_s);
            ASSERT_EQ(back.data.rows.size(), clocks.size());
            for (std::size_t i = 0; i < clocks.size(); ++i) EXPECT_NEAR(back.data.rows[i].clock_s, clocks[i], 1e-6);
            EXPECT_EQ(back.data.has_timing[5], csv && cap->has_timing[5]);
            if (back.data.has_timing[5])
                for (std::size_t i = 0; i < cap->rows.size(); ++i) {
                    EXPECT_EQ(back.data.rows[i].game_ms, cap->rows[i].game_ms);
                    EXPECT_EQ(back.data.rows[i].draw_ms, cap->rows[i].draw_ms);
                    EXPECT_EQ(back.data.rows[i].gpu_ms, cap->rows[i].gpu_ms);
                }
        }
    }
}

}  // namespace
}  // namespace frame_report
