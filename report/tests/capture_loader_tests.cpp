#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "frame_report/capture.h"
#include "test_support.h"

namespace frame_report {
namespace {

load_result parse_text(const std::string& text) {
    std::istringstream in(text);
    return parse_capture(in, "cap.csv");
}

const std::string header = std::string(capture_header) + "\r\n";
const std::string good_row = "1.0000,0.00,1.00,1.00,1.00,1.00,1.00,1.00\r\n";
const std::string second_row = "1.0100,10.00,1.00,1.00,1.00,1.00,1.00,1.00\r\n";

TEST(CaptureLoader, ReadsEveryColumnAndLineNumber) {
    const load_result result = parse_text(testing::hand_made_capture_text());
    ASSERT_TRUE(result.ok()) << result.error->to_string();
    ASSERT_EQ(result.data.rows.size(), 11u);
    const frame_row& row = result.data.rows[5];
    EXPECT_DOUBLE_EQ(row.clock_s, 10.08);
    EXPECT_DOUBLE_EQ(row.frame_ms, 40.0);
    EXPECT_DOUBLE_EQ(row.game_ms, 30.0);
    EXPECT_DOUBLE_EQ(row.game_cp_ms, 1.0);
    EXPECT_DOUBLE_EQ(row.draw_ms, 4.0);
    EXPECT_DOUBLE_EQ(row.draw_cp_ms, 0.5);
    EXPECT_DOUBLE_EQ(row.rhit_ms, 0.25);
    EXPECT_DOUBLE_EQ(row.gpu_ms, 9.0);
    EXPECT_EQ(row.line, 8u);
    EXPECT_EQ(result.data.rows.back().line, 13u);  // counted past the torn row
}

TEST(CaptureLoader, LfAndCrLfLineEndsGiveTheSameRows) {
    const load_result crlf = parse_text(testing::hand_made_capture_text("\r\n"));
    const load_result lf = parse_text(testing::hand_made_capture_text("\n"));
    ASSERT_TRUE(crlf.ok());
    ASSERT_TRUE(lf.ok());
    EXPECT_EQ(crlf.data.frame_intervals_ms(), lf.data.frame_intervals_ms());
    EXPECT_EQ(crlf.data.torn_lines, lf.data.torn_lines);
    // A file without a final line end loses nothing either.
    std::string unterminated = testing::hand_made_capture_text("\n");
    unterminated.pop_back();
    EXPECT_EQ(parse_text(unterminated).data.rows.size(), 11u);
}

TEST(CaptureLoader, FirstRowFrameValueIsNotAnInterval) {
    const load_result result = parse_text(testing::hand_made_capture_text());
    const std::vector<double> intervals = result.data.frame_intervals_ms();
    EXPECT_EQ(intervals, (std::vector<double>{10, 10, 10, 10, 40, 10, 10, 20, 10, 10}));
}

// The arrangements a dump of a full ring can take when the recorder overtakes
// it: each row gives "clock,frame"; the kept rows are stated by hand.
TEST(CaptureLoader, DumpRaceKeepsTheGenuineRowsAndDropsTheOvertakenOnes) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;  // line 2 on
        std::vector<std::size_t> kept_lines;
        std::vector<double> intervals;
        const char* torn_text;  // the line list in the warning, "" for none
    };
    const Case cases[] = {
        {"newer run in the middle",
         {"1.0000,0.00", "1.0010,1.00", "1.0020,1.00", "70.0000,68998.00", "70.0010,1.00", "70.0020,1.00",
          "1.0060,-69001.00", "1.0070,1.00"},
         {2, 3, 4, 8, 9},
         {1, 1, 1},
         "lines 5-7"},
        {"newer run at the start",
         {"5.0000,0.00", "5.0010,1.00", "1.0020,-3999.00", "1.0030,1.00", "1.0040,1.00"},
         {4, 5, 6},
         {1, 1},
         "lines 2-3"},
        {"several runs",
         {"1.0000,0.00", "9.0000,7999.00", "9.0010,1.00", "1.0030,-8000.00", "1.0040,1.00", "9.0040,7999.00",
          "1.0060,-8001.00", "1.0070,1.00"},
         {2, 5, 6, 8, 9},
         {1, 1},
         "lines 3-4, 7"},
        {"one newer row before the last", {"1.0000,0.00", "1.0010,1.00", "9.0000,7999.00", "1.0030,-7998.00"},
         {2, 3, 5}, {1}, "line 4"},
        {"equal clocks keep the later row", {"1.0000,0.00", "1.0010,1.00", "1.0010,0.00", "1.0020,1.00"},
         {2, 4, 5}, {1}, "line 3"},
        // The slot of the row before was overwritten just after it was written,
        // so this row's value was taken from the newer frame: no interval.
        {"negative value, clock rising", {"1.0000,0.00", "1.0010,1.00", "1.0020,-5000.00", "1.0030,1.00"},
         {2, 3, 4, 5}, {1, 1}, ""},
        {"ordinary rows", {"1.0000,0.00", "1.0100,10.00", "1.0200,10.00"}, {2, 3, 4}, {10, 10}, ""},
        // A run of newer rows that reaches the end looks like a pause; it takes
        // a whole ring of new frames during one dump.
        {"newer run at the end", {"1.0000,0.00", "1.0010,1.00", "70.0000,68999.00", "70.0010,1.00"},
         {2, 3, 4, 5}, {1, 68999, 1}, ""},
    };
    for (const Case& c : cases) {
        std::string text = header;
        for (const std::string& row : c.rows) text += row + ",1,1,1,1,1,1\r\n";
        const load_result result = parse_text(text);
        ASSERT_TRUE(result.ok()) << c.what << ": " << result.error->to_string();
        std::vector<std::size_t> kept;
        for (const frame_row& row : result.data.rows) kept.push_back(row.line);
        EXPECT_EQ(kept, c.kept_lines) << c.what;
        EXPECT_EQ(result.data.frame_intervals_ms(), c.intervals) << c.what;
        for (std::size_t i = 1; i < result.data.rows.size(); ++i)
            EXPECT_LT(result.data.rows[i - 1].clock_s, result.data.rows[i].clock_s) << c.what;
        EXPECT_EQ(result.data.torn_lines.size() + kept.size(), c.rows.size()) << c.what;
        const std::string torn_text = c.torn_text;
        if (torn_text.empty()) {
            EXPECT_TRUE(result.data.torn_lines.empty()) << c.what;
            continue;
        }
        ASSERT_FALSE(result.data.warnings.empty()) << c.what;
        const std::string& warning = result.data.warnings[0];
        EXPECT_NE(warning.find("torn row"), std::string::npos) << warning;
        EXPECT_NE(warning.find(" at " + torn_text), std::string::npos) << warning;
    }
}

TEST(CaptureLoader, RowsWithoutAnIntervalAreNamedInAWarning) {
    const load_result result =
        parse_text(header + "1.0000,0.00,1,1,1,1,1,1\r\n9.0000,1.00,1,1,1,1,1,1\r\n1.0020,-5.00,1,1,1,1,1,1\r\n"
                            "1.0030,-5.00,1,1,1,1,1,1\r\n1.0040,1.00,1,1,1,1,1,1\r\n");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.data.untimed_lines, (std::vector<std::size_t>{4, 5}));
    ASSERT_EQ(result.data.warnings.size(), 2u);
    EXPECT_NE(result.data.warnings[1].find("2 rows keep"), std::string::npos) << result.data.warnings[1];
    EXPECT_NE(result.data.warnings[1].find("lines 4-5"), std::string::npos) << result.data.warnings[1];
}

TEST(CaptureLoader, AcceptsAByteOrderMarkBeforeTheHeader) {
    const load_result result = parse_text("\xEF\xBB\xBF" + header + good_row + second_row);
    ASSERT_TRUE(result.ok()) << result.error->to_string();
    EXPECT_EQ(result.data.rows.size(), 2u);
}

TEST(CaptureLoader, RejectsBadInputWithLineAndReason) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t line;
        const char* reason;
    };
    const Case cases[] = {
        {"empty file", "", 1, "empty file"},
        {"wrong header", "clock,frame,game\r\n" + good_row, 1, "unexpected header"},
        {"header with spaces", "clock, frame,game,game_cp,draw,draw_cp,rhit,gpu\r\n" + good_row, 1,
         "unexpected header"},
        {"header only", header, 2, "no frames recorded"},
        {"single row", header + good_row, 3, "only one usable frame"},
        {"every later row torn", header + good_row + "0.5000,-1.00,1,1,1,1,1,1\r\n", 4, "only one usable frame"},
        {"too few fields", header + good_row + "1.0100,10.00,1,1,1,1,1\r\n", 3, "found 7"},
        {"too many fields", header + good_row + "1.0100,10.00,1,1,1,1,1,1,1\r\n", 3, "found 9"},
        {"trailing comma", header + good_row + "1.0100,10.00,1,1,1,1,1,1,\r\n", 3, "found 9"},
        {"text in a number", header + good_row + "1.0100,10.00,1,1,1,1,1,abc\r\n", 3, "\"gpu\" is not a number"},
        {"empty field", header + good_row + "1.0100,,1,1,1,1,1,1\r\n", 3, "\"frame\" is not a number"},
        {"nan", header + good_row + "1.0100,10.00,nan,1,1,1,1,1\r\n", 3, "\"game\" is not a number"},
        {"space before number", header + good_row + "1.0100, 10.00,1,1,1,1,1,1\r\n", 3, "\"frame\""},
        {"blank line inside", header + good_row + "\r\n" + second_row, 3, "found 0"},
    };
    for (const Case& c : cases) {
        const load_result result = parse_text(c.text);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error->line, c.line) << c.what;
        EXPECT_NE(result.error->message.find(c.reason), std::string::npos) << c.what << ": " << result.error->message;
        EXPECT_EQ(result.error->to_string().rfind("cap.csv:" + std::to_string(c.line) + ": ", 0), 0u)
            << result.error->to_string();
        EXPECT_EQ(result.error->to_string().find('\n'), std::string::npos) << c.what;
    }
}

TEST(CaptureLoader, MissingFileNamesTheFile) {
    const load_result result = load_capture("no/such/frame_record.csv");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->to_string(), "no/such/frame_record.csv: cannot open file");
}

}  // namespace
}  // namespace frame_report
