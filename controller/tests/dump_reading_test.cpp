// Reading only the newest rows of the DLL's dump, and the whole dump when
// they do not reach back far enough.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "capture_file.h"
#include "capture_merge.h"
#include "dump_reading.h"
#include "made_up_rows.h"

namespace {

using frame_report::frame_row;

const std::string header = "clock,frame,game,game_cp,draw,draw_cp,rhit,gpu\r\n";

// Frames first..last-1 of a 100 fps game, as one dump prints them.
std::vector<frame_row> frames(size_t first, size_t last) {
    std::vector<frame_row> rows;
    for (size_t i = first; i < last; ++i)
        rows.push_back(made_up_row(50.0 + 0.01 * static_cast<double>(i), i == first ? 0 : 10,
                                   1.0 + static_cast<double>(i % 997) / 100));
    return rows;
}

std::string dump_text_of(const std::vector<frame_row>& rows) {
    std::string text = header;
    for (const frame_row& row : rows) text += format_capture_row(row);
    return text;
}

class dump_file : public testing::Test {
protected:
    void write(const std::string& text) {
        FILE* file = _wfopen(path.c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
        std::fclose(file);
    }
    void TearDown() override { DeleteFileW(path.c_str()); }

    std::wstring path = [] {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        return std::wstring(folder) + L"dump_reading_test_" + std::to_wstring(GetCurrentProcessId()) + L".csv";
    }();
};

TEST_F(dump_file, TheTailIsTheHeaderAndWholeLinesOnlyAndShortFilesAreReadWhole) {
    const std::string text = dump_text_of(frames(0, 1000));
    write(text);
    const dump_text tail = read_dump(path, 100 * dump_row_bytes);
    EXPECT_FALSE(tail.whole);
    ASSERT_EQ(tail.text.compare(0, header.size(), header), 0);
    const std::string rows = tail.text.substr(header.size());
    // A suffix of the file that starts at a line's beginning.
    ASSERT_LT(rows.size(), text.size() - header.size());
    EXPECT_EQ(text.compare(text.size() - rows.size(), rows.size(), rows), 0);
    EXPECT_EQ(text[text.size() - rows.size() - 1], '\n');
    const auto lines = static_cast<std::size_t>(std::count(rows.begin(), rows.end(), '\n'));
    EXPECT_GE(lines, 100u);
    EXPECT_EQ(dump_rows(tail.text).size(), lines);

    for (std::size_t bytes : {std::size_t{0}, text.size(), text.size() + 1000}) {
        const dump_text all = read_dump(path, bytes);
        EXPECT_TRUE(all.whole) << bytes;
        EXPECT_EQ(all.text, text) << bytes;
    }
}

TEST_F(dump_file, AMissingDumpIsNamed) {
    try {
        read_dump(path, 0);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("dump_reading_test_"), std::string::npos) << e.what();
    }
}

// The capture has seen frames up to 8399; the DLL's ring now holds 100..9999.
TEST_F(dump_file, ATailThatReachesBackIsMergedWithoutReadingTheRest) {
    std::string text = dump_text_of(frames(100, 10000));
    // Rows far from the tail made unreadable: only a read of the whole file would meet them.
    text.replace(header.size(), 10, "x,y,z,w,v,");
    write(text);
    capture_merger merger;
    merger.open_window(frames(8000, 8300));
    ASSERT_EQ(merger.merge(frames(8200, 8400)).size(), 100u);
    const merged_dump merged = merge_dump_file(merger, path, 1700);
    ASSERT_EQ(merged.fresh.size(), 1600u);
    EXPECT_NEAR(merged.fresh.front().clock_s, frames(8400, 8401)[0].clock_s, 1e-9);
    EXPECT_NEAR(merged.fresh.back().clock_s, frames(9999, 10000)[0].clock_s, 1e-9);
    EXPECT_FALSE(merged.ring_empty);
    EXPECT_EQ(merger.figures().gaps, 0u);
}

TEST_F(dump_file, ATailThatDoesNotReachBackFallsBackToTheWholeDump) {
    write(dump_text_of(frames(100, 10000)));
    capture_merger merger;
    merger.open_window(frames(8000, 8300));
    ASSERT_EQ(merger.merge(frames(8200, 8400)).size(), 100u);
    // 500 rows reach back to frame 9500 only: frames 8400..9499 come from the whole file.
    const merged_dump merged = merge_dump_file(merger, path, 500);
    ASSERT_EQ(merged.fresh.size(), 1600u);
    EXPECT_NEAR(merged.fresh.front().clock_s, frames(8400, 8401)[0].clock_s, 1e-9);
    EXPECT_EQ(merger.figures().gaps, 0u);
}

}  // namespace
