// The locator's filtered scan against the plain memchr scan: the same matches,
// the same counts, the same stop at the second, and not one byte read outside
// the section (sections here lie flush against pages that cannot be read).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "fake_image.h"
#include "plain_signature_scan.h"
#include "signature_locator.h"

namespace {

constexpr uint32_t sig = static_cast<uint32_t>(draw_stat_signature_size);

// Room for a section between two no-access pages; the section is placed
// against the lower or the upper one, so a read before its start or past its
// end faults.
class guarded_section {
public:
    explicit guarded_section(uint32_t capacity) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        data_pages_ = (capacity + page_ - 1) / page_;
        base_ = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, (data_pages_ + 2) * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base_, page_, PAGE_NOACCESS, &old);
        VirtualProtect(base_ + (data_pages_ + 1) * page_, page_, PAGE_NOACCESS, &old);
    }
    ~guarded_section() { VirtualFree(base_, 0, MEM_RELEASE); }
    guarded_section(const guarded_section&) = delete;
    guarded_section& operator=(const guarded_section&) = delete;

    // A section of size bytes holding bytes, against the end or the start guard.
    uint8_t* place(const std::vector<uint8_t>& bytes, bool at_end) {
        uint8_t* data = base_ + page_;
        uint8_t* start = at_end ? data + data_pages_ * page_ - bytes.size() : data;
        std::memcpy(start, bytes.data(), bytes.size());
        return start;
    }

private:
    uint8_t* base_;
    uint32_t page_;
    uint32_t data_pages_;
};

struct scan_result {
    int count;
    const uint8_t* match;
};

void expect_same_as_plain(guarded_section& room, const std::vector<uint8_t>& bytes, const char* what) {
    for (bool at_end : {true, false}) {
        const uint8_t* start = room.place(bytes, at_end);
        const auto size = static_cast<uint32_t>(bytes.size());
        scan_result filtered{0, nullptr}, plain{0, nullptr};
        filtered.count = count_signature_matches(start, size, &filtered.match);
        plain.count = plain_signature_scan(start, size, &plain.match);
        EXPECT_EQ(filtered.count, plain.count) << what << ", size " << size << (at_end ? ", at end" : ", at start");
        if (plain.count > 0)
            EXPECT_EQ(filtered.match - start, plain.match - start)
                << what << ", size " << size << (at_end ? ", at end" : ", at start");
    }
}

void put_code(std::vector<uint8_t>& bytes, size_t at) {
    const auto code = matching_code();
    std::memcpy(&bytes[at], code.data(), code.size());
}

TEST(LocatorScan, EveryMatchPlaceNearTheBlockEdgesAndTheSectionEnd) {
    // Sizes over two filter blocks of remainder; a match at every place; and
    // the routine cut off by the section's end, starting at each position just
    // past the last one where a whole match fits (comparing there would read
    // past the end).
    guarded_section room(sig + 80);
    const auto code = matching_code();
    for (uint32_t size = sig; size <= sig + 70; ++size) {
        const uint32_t last = size - sig;
        for (uint32_t at = last + 1; at <= last + 40; ++at) {
            std::vector<uint8_t> bytes(size, 0x90);
            std::memcpy(&bytes[at], code.data(), size - at);
            expect_same_as_plain(room, bytes, "routine cut off by the end");
        }
        for (uint32_t at = 0; at <= last; ++at) {
            std::vector<uint8_t> bytes(size, 0xC5);
            put_code(bytes, at);
            expect_same_as_plain(room, bytes, "one match");
        }
    }
}

TEST(LocatorScan, AgreesWithThePlainScanOnRandomSections) {
    // Dense in the signature's first bytes, near-misses (one fixed byte of a
    // match changed), and one to three matches at random places, the section's
    // last position included.
    std::mt19937 rng(20261216);
    guarded_section room(8 * sig);
    const uint8_t alphabet[] = {0xC5, 0xFB, 0x10, 0x1D, 0x00, 0xC4};
    int with_matches[3] = {};
    for (int trial = 0; trial < 3000; ++trial) {
        const uint32_t size = sig + rng() % (7 * sig);
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes) b = rng() % 3 ? alphabet[rng() % sizeof alphabet] : static_cast<uint8_t>(rng());
        const uint32_t last = size - sig;
        const int planted = rng() % 4;
        for (int m = 0; m < planted; ++m) {
            const uint32_t at = rng() % 4 == 0 ? last : rng() % (last + 1);
            put_code(bytes, at);
            if (rng() % 3 == 0) {
                uint32_t entry;
                do entry = rng() % sig; while (draw_stat_signature[entry] < 0);
                bytes[at + entry] ^= 1 + rng() % 255;  // a near-miss
            }
        }
        const uint8_t* unused = nullptr;
        const int count = plain_signature_scan(bytes.data(), size, &unused);
        if (count > 0) ++with_matches[count];
        expect_same_as_plain(room, bytes, "random section");
        if (HasFailure()) break;
    }
    // The draw must have covered found, matched-twice and near-miss sections.
    EXPECT_GT(with_matches[1], 100);
    EXPECT_GT(with_matches[2], 100);
}

TEST(LocatorScan, StopsAtTheSecondMatchKeepingTheFirst) {
    guarded_section room(4 * sig);
    std::vector<uint8_t> bytes(4 * sig, 0xC5);
    for (uint32_t at : {5u, sig + 40, 3 * sig}) put_code(bytes, at);
    const uint8_t* start = room.place(bytes, true);
    const uint8_t* match = nullptr;
    EXPECT_EQ(count_signature_matches(start, static_cast<uint32_t>(bytes.size()), &match), 2);
    EXPECT_EQ(match, start + 5);
}

}  // namespace
