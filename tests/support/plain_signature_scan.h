// The locator's scan written the plain way: memchr to each 0xC5, then the
// full compare. The yardstick the locator's own filtered scan must agree with.
#pragma once
#include <cstdint>
#include <cstring>

#include "draw_stat_signature.h"
#include "signature_locator.h"

inline int plain_signature_scan(const uint8_t* start, uint32_t size, const uint8_t** match) {
    if (size < draw_stat_signature_size) return 0;
    const uint8_t* last = start + (size - draw_stat_signature_size);
    int count = 0;
    for (const uint8_t* cur = start; cur <= last;) {
        const void* hit = std::memchr(cur, draw_stat_signature[0], static_cast<size_t>(last - cur) + 1);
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
