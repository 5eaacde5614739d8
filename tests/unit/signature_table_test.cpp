// The signature table has the shape the locator relies on: wildcards on
// exactly the twenty address and branch fields, fixed bytes everywhere else.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "draw_stat_signature.h"

namespace {

const int field_starts[] = {4,   13,  46,  54,  69,  77,  84,  96,  150, 201, 266, 398, 508, 597,
                            654, 673, 578, 591, 636, 665};

void expect_bytes(size_t at, std::vector<int> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(draw_stat_signature[at + i], bytes[i]) << "entry " << at + i;
}

TEST(SignatureTable, WildcardsAreExactlyTheTwentyFields) {
    std::set<size_t> wild;
    for (int f : field_starts)
        for (int i = 0; i < 4; ++i) wild.insert(f + i);
    ASSERT_EQ(wild.size(), 80u);
    size_t fixed = 0;
    for (size_t i = 0; i < draw_stat_signature_size; ++i) {
        const int16_t e = draw_stat_signature[i];
        if (wild.count(i)) {
            EXPECT_EQ(e, -1) << "entry " << i;
        } else {
            EXPECT_TRUE(e >= 0 && e <= 255) << "entry " << i;
            ++fixed;
        }
    }
    EXPECT_EQ(fixed, 597u);
}

TEST(SignatureTable, FixedBytesAroundTheAnchors) {
    expect_bytes(0, {0xC5, 0xFB, 0x10, 0x1D, -1, -1, -1, -1, 0xC4, 0xE2, 0xE1, 0xA9, 0x15, -1, -1, -1});
    expect_bytes(669, {0xC5, 0xBB, 0x59, 0x15, -1, -1, -1, -1});
    for (size_t counter : {67, 148, 199, 264, 396}) expect_bytes(counter, {0x8B, 0x05});
    expect_bytes(651, {0x48, 0x8B, 0x0D});
    expect_bytes(658, {0x8B, 0xD7, 0x48, 0x8B, 0x01, 0xFF, 0x90});
    expect_bytes(577, {0xE8});
    expect_bytes(590, {0xE8});
    EXPECT_EQ(draw_stat_signature[634], 0x0F);
}

}  // namespace
