// frame_record.csv rows from synthetic rings: which entries, in which order,
// and their exact bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "dump_rows.h"
#include "temp_text_file.h"

namespace {

constexpr int64_t frequency = 10000000;  // 10 MHz, as Wine reports

// A ring whose entry for frame i (0-based, counting every entry ever written)
// carries i in its values and ticks 1000 + i * 100000 (10 ms apart).
std::vector<ring_entry> ring_after(int64_t written) {
    std::vector<ring_entry> ring(ring_capacity);
    for (int64_t i = first_dumped_entry(written); i < written; ++i) {
        ring_entry& e = ring[ring_slot(i)];
        e.qpc_ticks = 1000 + (i % 1000000) * 100000;
        for (int v = 0; v < 6; ++v) e.values[v] = static_cast<float>(i % 100000) + v * 0.25f;
    }
    return ring;
}

std::vector<std::string> rows_of(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

std::string dump(const std::vector<ring_entry>& ring, int64_t end) {
    const dump_clock clock{frequency, 1000, 2000};  // offset: 2.0 s - 0.0001 s
    return text_written_by([&](FILE* f) { write_dump_rows(f, ring.data(), end, clock); }, "wb");
}

TEST(DumpRows, ExactBytesOfTheFirstRows) {
    std::vector<ring_entry> ring(ring_capacity);
    ring[0] = {1000, {1.005f, 0.125f, 2.5f, 0.0f, 3.14159f, 16.666666f}};
    ring[1] = {1000 + 166667, {4.0f, 1.0f, 3.0f, 0.8f, 2.0f, 5.0f}};
    EXPECT_EQ(dump(ring, 2),
              "2.0000,0.00,1.00,0.12,2.50,0.00,3.14,16.67\r\n"
              "2.0167,16.67,4.00,1.00,3.00,0.80,2.00,5.00\r\n");
}

TEST(DumpRows, TenFramesGiveTenRowsFromFrameZero) {
    const auto rows = rows_of(dump(ring_after(10), 10));
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].substr(0, 12), "2.0000,0.00,");
    EXPECT_EQ(rows[1].substr(0, 13), "2.0100,10.00,");
    EXPECT_EQ(rows[9].substr(rows[9].find(',', 7)), ",9.00,9.25,9.50,9.75,10.00,10.25\r");
}

TEST(DumpRows, AFullRingStartsWithTheOldestHeldFrame) {
    // 70000 written: rows are frames 4464..69999, the first being the 4465th.
    const auto rows = rows_of(dump(ring_after(70000), 70000));
    ASSERT_EQ(rows.size(), 65536u);
    EXPECT_NE(rows.front().find(",4464.00,4464.25,"), std::string::npos);
    EXPECT_NE(rows.back().find(",69999.00,"), std::string::npos);
    EXPECT_EQ(ring_slot(65536), 0u);  // the 65537th entry lands in slot 0
}

TEST(DumpRows, CountsPast2To31And2To32StillGiveFullDumps) {
    for (int64_t end : {int64_t{1} << 31, (int64_t{1} << 31) + 5, (int64_t{1} << 32) + 7}) {
        const auto rows = rows_of(dump(ring_after(end), end));
        EXPECT_EQ(rows.size(), 65536u) << end;
        EXPECT_EQ(first_dumped_entry(end), end - 65536) << end;
    }
}

TEST(DumpRows, NothingRecordedGivesNoRows) { EXPECT_EQ(dump(ring_after(0), 0), ""); }

}  // namespace
