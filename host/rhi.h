// The stand-in game's RHI object: a table of functions with the GPU-time query
// at byte offset rhi_gpu_slot.
#pragma once
#include <cstdint>

enum class gpu_fault_mode { none, raise, invalid_table, advance };

void rhi_init(bool present);
void rhi_set_gpu_cycles(uint32_t cycles);
void rhi_set_fault(gpu_fault_mode mode, uint32_t every_nth);
// Points the engine's RHI pointer at the working object (0), at nothing (1) or
// at an object whose table pointer leads nowhere readable (2).
void rhi_select(int which);
// With advance: what every n-th query runs first (the game moving on to its next frame).
void rhi_on_query(void (*hook)());
uint32_t rhi_last_query_index();
uint64_t rhi_query_count();
