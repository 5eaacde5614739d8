#include "frame_stats.h"

#include <windows.h>

#include <cstdint>

#include "locate.h"

namespace {

using gpu_time_function = uint32_t (*)(void* rhi, uint32_t query_index);

// Every read of the host and the call into it happen in here, outside the
// function that holds the guard: clang's SEH only catches faults raised in a
// called function.
__attribute__((noinline)) bool read_stats_unguarded(const stat_sources_t& sources, frame_stats* out) {
    const double ms_per_cycle = *static_cast<const volatile double*>(sources.seconds_per_cycle) * 1000.0;
    if (!(ms_per_cycle > 0.0)) return false;
    for (int i = 0; i < 5; ++i) {
        const uint32_t count = *static_cast<const volatile uint32_t*>(sources.cycle_counters[i]);
        out->ms[i] = static_cast<double>(count) * ms_per_cycle;
    }
    void* rhi = *static_cast<void* const volatile*>(sources.rhi_holder);
    if (!rhi) return false;
    const auto* table = *static_cast<const uint8_t* const volatile*>(rhi);
    const auto gpu_time = *reinterpret_cast<const volatile gpu_time_function*>(table + sources.rhi_slot);
    const uint32_t gpu_cycles = gpu_time(rhi, 0);
    out->ms[stat_gpu] = static_cast<double>(gpu_cycles) * ms_per_cycle;
    return true;
}

}  // namespace

bool read_stats_from(const stat_sources_t& sources, frame_stats* out) {
    __try {
        return read_stats_unguarded(sources, out);
    } __except (EXCEPTION_EXECUTE_HANDLER) {
        return false;
    }
}

bool read_frame_stats(frame_stats* out) { return read_stats_from(stat_sources, out); }
