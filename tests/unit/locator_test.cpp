// Location over images built in memory: the section walk, the scan and the
// reasons it gives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "fake_image.h"
#include "signature_locator.h"

namespace {

constexpr uint32_t code_rva = 0x1000;
constexpr uint32_t sig = static_cast<uint32_t>(draw_stat_signature_size);
const std::string not_found = "stat unit's DrawStat not found (game updated?)";
const std::string twice = "stat unit's DrawStat matched twice (game updated?)";

struct locate_case {
    const char* name;
    std::function<void(fake_image&)> build;
    std::string expected_error;  // empty: located
};

std::string locate(const fake_image& image, stat_sources_t* sources = nullptr) {
    stat_sources_t found{};
    char error[160] = "";
    const int status = locate_in_image(image.base(), sources ? sources : &found, error, sizeof error);
    return status == 1 ? std::string() : std::string(error);
}

class LocateCases : public ::testing::TestWithParam<locate_case> {};

TEST_P(LocateCases, GivesTheExpectedOutcome) {
    fake_image image;
    GetParam().build(image);
    EXPECT_EQ(locate(image), GetParam().expected_error);
}

void code_section(fake_image& image, uint32_t size, uint32_t match_offset, uint32_t slot = 0x1a8) {
    image.add_section(".text", code_rva, size);
    image.put(code_rva + match_offset, matching_code(slot));
}

INSTANTIATE_TEST_SUITE_P(
    Locator, LocateCases,
    ::testing::Values(
        locate_case{"NoSections", [](fake_image&) {}, "no .text section"},
        locate_case{"NoTextEntry", [](fake_image& i) { i.add_section(".data", code_rva, 0x2000); },
                    "no .text section"},
        locate_case{"OnlyTextbss", [](fake_image& i) {
                        i.add_section(".textbss", code_rva, 0x2000);
                        i.put(code_rva, matching_code());
                    }, "no .text section"},
        locate_case{"Size676", [](fake_image& i) { code_section(i, sig - 1, 0); }, "no .text section"},
        locate_case{"Size677HoldingTheMatch", [](fake_image& i) { code_section(i, sig, 0); }, ""},
        locate_case{"MatchEndsOnLastByte", [](fake_image& i) { code_section(i, 0x1000, 0x1000 - sig); }, ""},
        locate_case{"MatchOneBytePastTheEnd", [](fake_image& i) { code_section(i, 0x1000, 0x1000 - sig + 1); },
                    not_found},
        locate_case{"NoMatch", [](fake_image& i) { i.add_section(".text", code_rva, 0x2000); }, not_found},
        locate_case{"OneFixedByteDiffers", [](fake_image& i) {
                        code_section(i, 0x2000, 0x10);
                        i.at(code_rva + 0x10 + 620) ^= 0xFF;
                    }, not_found},
        locate_case{"TwoMatches", [](fake_image& i) {
                        code_section(i, 0x2000, 0x10);
                        i.put(code_rva + 0x900, matching_code());
                    }, twice},
        locate_case{"FalseStartJustBefore", [](fake_image& i) {
                        code_section(i, 0x2000, 0x10);
                        i.put(code_rva + 0x0f, {0xC5, 0xC5, 0xFB});
                        i.put(code_rva + 0x12, matching_code());
                    }, ""},
        locate_case{"WildcardHoldsC5", [](fake_image& i) {
                        code_section(i, 0x2000, 0x10);
                        i.at(code_rva + 0x10 + 4) = 0xC5;
                        i.at(code_rva + 0x10 + 13) = 0xC5;
                    }, ""},
        locate_case{"LaterTextEntryWins", [](fake_image& i) {
                        code_section(i, 0x1000, 0x10);
                        i.add_section(".text", 0x3000, 0x1000);
                    }, not_found},
        locate_case{"LaterTextEntryHoldsTheMatch", [](fake_image& i) {
                        i.add_section(".text", 0x3000, 0x1000);
                        code_section(i, 0x1000, 0x10);
                    }, ""},
        locate_case{"SeventhAndEighthNameBytesIgnored", [](fake_image& i) {
                        i.add_section(std::string(".text\0XY", 8), code_rva, 0x1000);
                        i.put(code_rva + 0x10, matching_code());
                    }, ""},
        locate_case{"Slot0", [](fake_image& i) { code_section(i, 0x1000, 0x10, 0); }, ""},
        locate_case{"Slot2000", [](fake_image& i) { code_section(i, 0x1000, 0x10, 0x2000); }, ""},
        locate_case{"Slot2008", [](fake_image& i) { code_section(i, 0x1000, 0x10, 0x2008); }, "odd RHI slot 0x2008"},
        locate_case{"Slot104", [](fake_image& i) { code_section(i, 0x1000, 0x10, 0x104); }, "odd RHI slot 0x104"},
        locate_case{"SlotReadUnsigned", [](fake_image& i) { code_section(i, 0x1000, 0x10, 0xfffffff8u); },
                    "odd RHI slot 0xfffffff8"}),
    [](const ::testing::TestParamInfo<locate_case>& info) { return std::string(info.param.name); });

TEST(Locator, TwoOverlappingMatchesAreBothSeen) {
    // Overlapping matches need a code run that matches at two nearby starts;
    // with the fixed table that cannot be built, so check the scan itself
    // resumes one byte after a match: a second match right after the first.
    fake_image image;
    code_section(image, 0x2000, 0x10);
    image.put(code_rva + 0x10 + sig, matching_code());
    EXPECT_EQ(locate(image), twice);
}

TEST(Locator, ResolvesEveryAnchorFromItsInstruction) {
    fake_image image;
    code_section(image, 0x2000, 0x100, 0x40);
    auto set_disp = [&](uint32_t field, int32_t value) {
        std::memcpy(&image.at(code_rva + 0x100 + field), &value, 4);
    };
    set_disp(4, 0x5000);
    set_disp(69, -0x40);
    set_disp(150, 0x10);
    set_disp(201, 0x20);
    set_disp(266, 0x30);
    set_disp(398, 0x40);
    set_disp(654, 0x3000);
    stat_sources_t s{};
    ASSERT_EQ(locate(image, &s), "");
    const uint8_t* match = image.base() + code_rva + 0x100;
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s.seconds_per_cycle), match + 8 + 0x5000);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s.cycle_counters[0]), match + 73 - 0x40);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s.cycle_counters[1]), match + 154 + 0x10);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s.cycle_counters[2]), match + 205 + 0x20);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s.cycle_counters[3]), match + 270 + 0x30);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s.cycle_counters[4]), match + 402 + 0x40);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s.rhi_holder), match + 658 + 0x3000);
    EXPECT_EQ(s.rhi_slot, 0x40u);
}

}  // namespace
