// The built stand-in game carries the stat routine once, and the locator's
// rule leads from its instructions to the game's own globals.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "process_runner.h"
#include "signature_locator.h"

namespace {

// The executable file laid out as the loader maps it: headers, then every
// section's raw data at its virtual address.
std::vector<uint8_t> map_image(const std::string& file) {
    const std::string raw = read_file(file);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(raw.data());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(raw.data() + dos->e_lfanew);
    std::vector<uint8_t> image(nt->OptionalHeader.SizeOfImage);
    std::memcpy(image.data(), raw.data(), nt->OptionalHeader.SizeOfHeaders);
    const auto* section = IMAGE_FIRST_SECTION(nt);
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        const size_t n = std::min<size_t>(section->SizeOfRawData, section->Misc.VirtualSize);
        std::memcpy(image.data() + section->VirtualAddress, raw.data() + section->PointerToRawData, n);
    }
    return image;
}

std::map<std::string, unsigned long long> engine_addresses() {
    const std::string log = make_temp_dir("ft_addr") + "addresses.txt";
    EXPECT_EQ(run_program(build_file("host/stand_in_game.exe"), {"--print-addresses"}, log), 0);
    std::map<std::string, unsigned long long> out;
    std::istringstream in(read_file(log));
    std::string name, value;
    while (in >> name >> value) out[name] = std::stoull(value, nullptr, 16);
    return out;
}

TEST(StandInImage, HoldsTheRoutineOnceAndItsAnchorsNameTheGlobals) {
    const std::vector<uint8_t> image = map_image(build_file("host/stand_in_game.exe"));
    const uint8_t* text = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(find_text_section(image.data(), &text, &size));
    const uint8_t* match = nullptr;
    ASSERT_EQ(count_signature_matches(text, size, &match), 1);

    stat_sources_t s{};
    char error[160] = "";
    ASSERT_EQ(locate_in_image(image.data(), &s, error, sizeof error), 1) << error;
    auto rva = [&](const void* p) {
        return static_cast<unsigned long long>(static_cast<const uint8_t*>(p) - image.data());
    };
    const auto expected = engine_addresses();
    EXPECT_EQ(rva(s.seconds_per_cycle), expected.at("seconds_per_cycle"));
    const char* counters[] = {"game", "game_cp", "draw", "draw_cp", "rhit"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rva(s.cycle_counters[i]), expected.at(counters[i])) << counters[i];
    EXPECT_EQ(rva(s.rhi_holder), expected.at("rhi_holder"));
    EXPECT_EQ(s.rhi_slot, expected.at("rhi_slot"));
}

}  // namespace
