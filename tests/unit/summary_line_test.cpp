// frame_times.txt, byte for byte.
#include <gtest/gtest.h>

#include <cstring>

#include "output_dir.h"
#include "summary_line.h"
#include "temp_text_file.h"

namespace {

struct line_case {
    bool located;
    uint32_t count;
    double sums[6];
    const char* error;
    const char* expected;
};

TEST(SummaryLine, ExactBytes) {
    const line_case cases[] = {
        {true, 4, {4.0, 1.0, 3.0, 0.8, 2.0, 5.0}, "", "ok 4 1.000 0.250 0.750 0.200 0.500 1.250\r\n"},
        // correctly rounded from the exact double, ties to even
        {true, 1, {0.0625, 0.0005, 0.0015, 2.0005, 1e-9, 123456.78951}, "",
         "ok 1 0.062 0.001 0.002 2.001 0.000 123456.790\r\n"},
        {true, 0, {1, 2, 3, 4, 5, 6}, "", "ok 0 0.000 0.000 0.000 0.000 0.000 0.000\r\n"},
        {true, 4294967295u, {4294967295.0, 0, 0, 0, 0, 0}, "", "ok 4294967295 1.000 0.000 0.000 0.000 0.000 0.000\r\n"},
        {false, 7, {1, 2, 3, 4, 5, 6}, "odd RHI slot 0x104", "error odd RHI slot 0x104\r\n"},
    };
    for (const line_case& c : cases) {
        const std::string got =
            text_written_by([&](FILE* f) { write_summary_line(f, c.located, c.count, c.sums, c.error); });
        EXPECT_EQ(got, c.expected);
    }
}

TEST(OutputPath, PathsThatDoNotFitAreRefused) {
    char out[path_buffer_size];
    const std::string dir_fits(path_buffer_size - 1 - 15, 'd');  // 15: "frame_times.txt"
    EXPECT_TRUE(form_output_path(out, sizeof out, dir_fits.c_str(), "frame_times.txt"));
    EXPECT_EQ(std::strlen(out), path_buffer_size - 1);
    const std::string dir_too_long = dir_fits + "d";
    EXPECT_FALSE(form_output_path(out, sizeof out, dir_too_long.c_str(), "frame_times.txt"));
}

TEST(OutputPath, DirectoryKeepsItsBackslashOrTheWholeName) {
    char with_folder[] = "C:\\games\\tools\\pellvar_frame_times.dll";
    cut_to_directory(with_folder);
    EXPECT_STREQ(with_folder, "C:\\games\\tools\\");
    char bare[] = "pellvar_frame_times.dll";
    cut_to_directory(bare);
    EXPECT_STREQ(bare, "pellvar_frame_times.dll");
}

}  // namespace
