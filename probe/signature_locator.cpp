#include "signature_locator.h"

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
    const uint8_t first = static_cast<uint8_t>(draw_stat_signature[0]);
    const uint8_t* last = start + (size - draw_stat_signature_size);
    int count = 0;
    for (const uint8_t* cur = start; cur <= last;) {
        const void* hit = std::memchr(cur, first, static_cast<size_t>(last - cur) + 1);
        if (!hit) break;
        const uint8_t* candidate = static_cast<const uint8_t*>(hit);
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
