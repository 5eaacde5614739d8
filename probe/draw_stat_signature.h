// Byte signature of the engine's DrawStat code: 677 entries from the load of
// the seconds-per-cycle value up to the instruction after the GPU-time call.
// 0..255 is a byte that must stand there; -1 matches any byte.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t draw_stat_signature_size = 677;
extern const int16_t draw_stat_signature[draw_stat_signature_size];
