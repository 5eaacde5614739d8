#include "signature_locator.h"

#include <emmintrin.h>

#include <cstdio>
#include <cstring>

#include "draw_stat_signature.h"

namespace {

uint16_t read_u16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t read_u32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

int32_t read_i32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Where a rip-relative operand of the matched code points: the displacement
// is taken from the end of its instruction.
const uint8_t* rip_target(const uint8_t* match, int field, int instruction_end) {
    return match + instruction_end + read_i32(match + field);
}

constexpr uint32_t max_rhi_slot = 0x2000;

// How far past its last position the candidate search reads.
constexpr size_t filter_reach = 32;
static_assert(filter_reach < draw_stat_signature_size, "the filter's reads stay within a whole match's span");
constexpr size_t prefetch_distance = 1024;

// The first position from `from` to `last` where the signature's first two
// entries (both fixed) stand, or null. Compilers for AVX2 code put C5 in front
// of every other instruction, but C5 FB rarely: filtering on the pair, 32
// positions at a time, leaves the full compare a few candidates per MB.
// Reads up to filter_reach bytes past last, which the signature's own length
// keeps inside the section.
const uint8_t* find_candidate(const uint8_t* from, const uint8_t* last) {
    const __m128i first = _mm_set1_epi8(static_cast<char>(draw_stat_signature[0]));
    const __m128i second = _mm_set1_epi8(static_cast<char>(draw_stat_signature[1]));
    for (const uint8_t* p = from; p <= last; p += filter_reach) {
        // Memory runs far behind this loop: ask for the bytes well ahead.
        if (prefetch_distance <= static_cast<size_t>(last - p))
            _mm_prefetch(reinterpret_cast<const char*>(p + prefetch_distance), _MM_HINT_T0);
        const __m128i* at = reinterpret_cast<const __m128i*>(p);
        const __m128i* next = reinterpret_cast<const __m128i*>(p + 1);
        const __m128i low = _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(at), first),
                                          _mm_cmpeq_epi8(_mm_loadu_si128(next), second));
        const __m128i high = _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(at + 1), first),
                                           _mm_cmpeq_epi8(_mm_loadu_si128(next + 1), second));
        if (_mm_movemask_epi8(_mm_or_si128(low, high)) == 0) continue;
        uint32_t hits = static_cast<uint32_t>(_mm_movemask_epi8(low)) |
                        static_cast<uint32_t>(_mm_movemask_epi8(high)) << 16;
        const size_t left = static_cast<size_t>(last - p);  // positions after p up to last
        if (left < filter_reach - 1) hits &= (uint32_t{2} << left) - 1;
        if (hits) return p + __builtin_ctz(hits);
    }
    return nullptr;
}

}  // namespace

bool find_text_section(const uint8_t* image_base, const uint8_t** start, uint32_t* size) {
    const uint8_t* nt = image_base + read_i32(image_base + 0x3C);
    const uint16_t section_count = read_u16(nt + 6);
    const uint16_t optional_header_size = read_u16(nt + 20);
    const uint8_t* entry = nt + 24 + optional_header_size;
    bool found = false;
    for (uint16_t i = 0; i < section_count; ++i, entry += 40) {
        if (std::memcmp(entry, ".text\0", 6) == 0) {
            *start = image_base + read_u32(entry + 12);
            *size = read_u32(entry + 8);
            found = true;
        }
    }
    return found;
}

bool signature_matches_at(const uint8_t* code) {
    for (size_t i = 0; i < draw_stat_signature_size; ++i) {
        const int16_t expected = draw_stat_signature[i];
        if (expected >= 0 && code[i] != expected) return false;
    }
    return true;
}

int count_signature_matches(const uint8_t* start, uint32_t size, const uint8_t** match) {
    if (size < draw_stat_signature_size) return 0;
    const uint8_t* last = start + (size - draw_stat_signature_size);
    int count = 0;
    for (const uint8_t* cur = start; cur <= last;) {
        // Passing over a position whose second byte differs skips only a
        // compare that would have failed there.
        const uint8_t* candidate = find_candidate(cur, last);
        if (!candidate) break;
        if (signature_matches_at(candidate)) {
            if (++count == 2) return count;
            *match = candidate;
        }
        cur = candidate + 1;
    }
    return count;
}

void resolve_stat_sources(const uint8_t* match, stat_sources_t* out) {
    static const int counter_fields[5][2] = {{69, 73}, {150, 154}, {201, 205}, {266, 270}, {398, 402}};
    out->seconds_per_cycle = reinterpret_cast<const double*>(rip_target(match, 4, 8));
    for (int i = 0; i < 5; ++i)
        out->cycle_counters[i] =
            reinterpret_cast<const uint32_t*>(rip_target(match, counter_fields[i][0], counter_fields[i][1]));
    out->rhi_holder = reinterpret_cast<void* const*>(rip_target(match, 654, 658));
    out->rhi_slot = read_u32(match + 665);
}

int locate_in_image(const uint8_t* image_base, stat_sources_t* sources, char* error, size_t error_size) {
    const uint8_t* text = nullptr;
    uint32_t text_size = 0;
    if (!find_text_section(image_base, &text, &text_size) || text_size < draw_stat_signature_size) {
        std::snprintf(error, error_size, "no .text section");
        return -1;
    }
    const uint8_t* match = nullptr;
    const int count = count_signature_matches(text, text_size, &match);
    if (count != 1) {
        std::snprintf(error, error_size, "stat unit's DrawStat %s (game updated?)",
                      count == 0 ? "not found" : "matched twice");
        return -1;
    }
    resolve_stat_sources(match, sources);
    if (sources->rhi_slot % 8 != 0 || sources->rhi_slot > max_rhi_slot) {
        std::snprintf(error, error_size, "odd RHI slot 0x%x", sources->rhi_slot);
        return -1;
    }
    return 1;
}
