// Recording: record starts, once per process, a thread that watches the
// engine's game count and stores each new frame in the ring.
#include <windows.h>

#include <cstdint>

#include "frame_ring.h"
#include "frame_stats.h"
#include "locate.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

ring_entry* volatile record_ring;
volatile LONG64 ring_count;
volatile LONG recording_active;

namespace {

constexpr LONGLONG poll_interval_100ns = -5000;  // 500 us, relative

__attribute__((noinline)) uint32_t read_game_count_unguarded() {
    return *static_cast<const volatile uint32_t*>(stat_sources.cycle_counters[stat_game]);
}

bool read_game_count(uint32_t* count) {
    __try {
        *count = read_game_count_unguarded();
        return true;
    } __except (EXCEPTION_EXECUTE_HANDLER) {
        return false;
    }
}

void wait_for_next_poll(HANDLE timer) {
    if (!timer) {
        Sleep(1);
        return;
    }
    LARGE_INTEGER due;
    due.QuadPart = poll_interval_100ns;
    SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    WaitForSingleObject(timer, INFINITE);
}

DWORD WINAPI record_thread(LPVOID) {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    uint32_t last = 0;
    while (recording_active) {
        wait_for_next_poll(timer);
        uint32_t count;
        if (!read_game_count(&count) || count == last) continue;
        last = count;
        frame_stats stats;
        if (!read_frame_stats(&stats)) continue;
        // A new frame begun meanwhile may have changed some figures already: such
        // a snapshot mixes two frames. The next poll takes the new frame instead.
        uint32_t again;
        if (!read_game_count(&again) || again != count) continue;
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        ring_entry& entry = record_ring[ring_slot(ring_count)];
        entry.qpc_ticks = now.QuadPart;
        for (int i = 0; i < stat_count; ++i) entry.values[i] = static_cast<float>(stats.ms[i]);
        // Publishes the entry: the dump reads only entries below the count.
        InterlockedIncrement64(&ring_count);
    }
    return 0;
}

}  // namespace

extern "C" DWORD WINAPI pellvar_frame_times_record(LPVOID) {
    ensure_located();
    if (locate_status != locate_ready) return 0;
    if (InterlockedCompareExchange(&recording_active, 1, 0) != 0) return 0;
    void* ring = VirtualAlloc(nullptr, ring_bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!ring) {
        recording_active = 0;
        return 0;
    }
    record_ring = static_cast<ring_entry*>(ring);
    // The recorder runs until the process ends: pin the module first, so that
    // no FreeLibrary by anyone can unmap the code it runs.
    HMODULE self = nullptr;
    const BOOL pinned = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                           reinterpret_cast<LPCWSTR>(&record_thread), &self);
    HANDLE thread = pinned ? CreateThread(nullptr, 0, record_thread, nullptr, 0, nullptr) : nullptr;
    if (!thread) {
        record_ring = nullptr;
        VirtualFree(ring, 0, MEM_RELEASE);
        recording_active = 0;
        return 0;
    }
    SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL);
    CloseHandle(thread);
    return 0;
}
