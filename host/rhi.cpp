#include "rhi.h"

#include <windows.h>

#include "engine_state.h"

#ifndef RHI_GPU_SLOT
#define RHI_GPU_SLOT 0x1a8
#endif

namespace {
constexpr unsigned slot_count = 0x200 / 8;
static_assert(RHI_GPU_SLOT % 8 != 0 || RHI_GPU_SLOT / 8 < slot_count, "slot outside the table");

volatile uint32_t gpu_cycles;
volatile uint32_t last_query_index = 0xffffffffu;
volatile long long query_count;
gpu_fault_mode fault_mode = gpu_fault_mode::none;
uint32_t fault_every = 1;
void (*query_hook)() = nullptr;

constexpr DWORD gpu_fault_code = 0xE0475055;  // raised by the faulting GPU query

extern "C" uint32_t rhi_unused_entry(rhi_object*, uint32_t) { return 0; }

extern "C" uint32_t rhi_gpu_frame_cycles(rhi_object*, uint32_t query_index) {
    last_query_index = query_index;
    long long n = InterlockedIncrement64(&query_count);
    if (fault_mode == gpu_fault_mode::raise && n % fault_every == 0)
        RaiseException(gpu_fault_code, 0, 0, nullptr);
    if (fault_mode == gpu_fault_mode::advance && n % fault_every == 0 && query_hook) query_hook();
    return gpu_cycles;
}

void* rhi_table[slot_count];
rhi_object the_rhi = {rhi_table};
rhi_object broken_rhi = {reinterpret_cast<void* const*>(0x10)};
}  // namespace

void rhi_init(bool present) {
    for (auto& entry : rhi_table) entry = reinterpret_cast<void*>(&rhi_unused_entry);
#if RHI_GPU_SLOT % 8 == 0
    rhi_table[RHI_GPU_SLOT / 8] = reinterpret_cast<void*>(&rhi_gpu_frame_cycles);
#endif
    g_rhi = present ? &the_rhi : nullptr;
}

void rhi_set_gpu_cycles(uint32_t cycles) { gpu_cycles = cycles; }

void rhi_set_fault(gpu_fault_mode mode, uint32_t every_nth) {
    fault_mode = mode;
    fault_every = every_nth ? every_nth : 1;
    // An object whose table pointer leads nowhere readable.
    the_rhi.vtable = mode == gpu_fault_mode::invalid_table ? reinterpret_cast<void* const*>(0x10)
                                                            : rhi_table;
}

void rhi_on_query(void (*hook)()) { query_hook = hook; }

void rhi_select(int which) {
    rhi_object* const choices[3] = {&the_rhi, nullptr, &broken_rhi};
    g_rhi = choices[which % 3];
}

uint32_t rhi_last_query_index() { return last_query_index; }
uint64_t rhi_query_count() { return static_cast<uint64_t>(query_count); }
