// ns per snapshot: read_stats_from over fake host memory, the work behind one
// pellvar_frame_times_sample call once location is done.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "frame_stats.h"
#include "signature_locator.h"

namespace {

double seconds_per_cycle = 1e-7;
uint32_t counters[5] = {40000, 10000, 30000, 8000, 20000};

struct fake_rhi {
    void* const* table;
};
uint32_t gpu_time(void*, uint32_t) { return 50000; }
void* table[64];
fake_rhi rhi{table};
void* rhi_holder = &rhi;

}  // namespace

int main() {
    table[0x1a8 / 8] = reinterpret_cast<void*>(&gpu_time);
    stat_sources_t sources{&seconds_per_cycle,
                           {&counters[0], &counters[1], &counters[2], &counters[3], &counters[4]},
                           &rhi_holder,
                           0x1a8};
    frame_stats stats{};
    LARGE_INTEGER freq, start, end;
    QueryPerformanceFrequency(&freq);
    const int calls = 2000000;
    double best = 1e30;
    for (int r = 0; r < 5; ++r) {
        QueryPerformanceCounter(&start);
        for (int i = 0; i < calls; ++i) read_stats_from(sources, &stats);
        QueryPerformanceCounter(&end);
        best = std::min(best, (end.QuadPart - start.QuadPart) * 1e9 / freq.QuadPart / calls);
    }
    std::printf("snapshot_ns %.1f gpu_ms=%.2f\n", best, stats.ms[stat_gpu]);
    return 0;
}
