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
    const frame_row& row = result.data.rows[4];
    EXPECT_DOUBLE_EQ(row.clock_s, 10.04);
    EXPECT_DOUBLE_EQ(row.frame_ms, 10.0);
    EXPECT_DOUBLE_EQ(row.game_ms, 30.0);
    EXPECT_DOUBLE_EQ(row.game_cp_ms, 1.0);
    EXPECT_DOUBLE_EQ(row.draw_ms, 4.0);
    EXPECT_DOUBLE_EQ(row.draw_cp_ms, 0.5);
    EXPECT_DOUBLE_EQ(row.rhit_ms, 0.25);
    EXPECT_DOUBLE_EQ(row.gpu_ms, 9.0);
    EXPECT_EQ(row.line, 6u);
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

// Each row is compared with the row just before it in the file, torn or not.
TEST(CaptureLoader, LeavesOutTornRowsAndWarnsWithTheirLines) {
    struct Case {
        const char* what;
        std::string rows_after_first_two;  // from line 4 on
        std::vector<std::size_t> torn_lines;
    };
    const Case cases[] = {
        {"clock falls, negative frame", "1.0050,-5.00,1,1,1,1,1,1\r\n1.0300,10.00,1,1,1,1,1,1\r\n", {4}},
        {"clock repeats", "1.0100,3.00,1,1,1,1,1,1\r\n1.0300,10.00,1,1,1,1,1,1\r\n", {4}},
        {"clock rises, negative frame", "1.0200,-1.00,1,1,1,1,1,1\r\n1.0300,10.00,1,1,1,1,1,1\r\n", {4}},
        {"ordinary rows", "1.0200,10.00,1,1,1,1,1,1\r\n1.0300,10.00,1,1,1,1,1,1\r\n", {}},
        // A newer frame jumps ahead; only the row that falls back is torn, and
        // the rows after it rise again from there.
        {"newer frame in the middle",
         "1.0900,10.00,1,1,1,1,1,1\r\n1.0200,10.00,1,1,1,1,1,1\r\n1.0300,10.00,1,1,1,1,1,1\r\n", {5}},
        {"two torn rows", "1.0000,-10.00,1,1,1,1,1,1\r\n1.0050,-5.00,1,1,1,1,1,1\r\n1.0300,10.00,1,1,1,1,1,1\r\n",
         {4, 5}},
    };
    for (const Case& c : cases) {
        const load_result result = parse_text(header + good_row + second_row + c.rows_after_first_two);
        ASSERT_TRUE(result.ok()) << c.what;
        EXPECT_EQ(result.data.torn_lines, c.torn_lines) << c.what;
        const auto total_rows = static_cast<std::size_t>(std::count(c.rows_after_first_two.begin(),
                                                                    c.rows_after_first_two.end(), '\n')) + 2;
        EXPECT_EQ(result.data.rows.size(), total_rows - c.torn_lines.size()) << c.what;
        if (c.torn_lines.empty()) {
            EXPECT_TRUE(result.data.warnings.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(result.data.warnings.size(), 1u) << c.what;
        const std::string& warning = result.data.warnings[0];
        EXPECT_NE(warning.find(std::to_string(c.torn_lines.size()) + " torn row"), std::string::npos) << warning;
        EXPECT_NE(warning.find(std::to_string(c.torn_lines.front())), std::string::npos) << warning;
    }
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
