// The recorder's ring: the last 65536 frames it saw, written only by the
// recorder thread.
#pragma once
#include <windows.h>

#include <cstdint>

struct ring_entry {
    int64_t qpc_ticks;  // performance counter when the frame was seen
    float values[6];    // game, game_cp, draw, draw_cp, rhit, gpu in ms
};
static_assert(sizeof(ring_entry) == 32, "ring entries are 32 bytes");

constexpr uint32_t ring_capacity = 65536;
constexpr SIZE_T ring_bytes = ring_capacity * sizeof(ring_entry);

extern ring_entry* volatile record_ring;
// Entries written since recording started. 64 bits, so that however long the
// game runs the count never wraps; the slot is its low 16 bits.
extern volatile LONG64 ring_count;
extern volatile LONG recording_active;

inline uint32_t ring_slot(int64_t index) { return static_cast<uint32_t>(index) & (ring_capacity - 1); }

// The first entry a dump of end entries writes: the oldest one still held.
inline int64_t first_dumped_entry(int64_t end) { return end > ring_capacity ? end - ring_capacity : 0; }
