// The snapshot over fake host memory in this process: its refusals, its
// arithmetic and the faults it must survive.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frame_stats.h"
#include "signature_locator.h"

namespace {

struct fake_host {
    double seconds_per_cycle = 1e-6;  // 0.001 ms per cycle
    uint32_t counts[5] = {1000, 2000, 3000, 4000, 5000};
    void* table[8] = {};
    struct {
        void* const* vtable;
    } rhi{table};
    void* rhi_holder = &rhi;

    stat_sources_t sources() {
        stat_sources_t s{};
        s.seconds_per_cycle = &seconds_per_cycle;
        for (int i = 0; i < 5; ++i) s.cycle_counters[i] = &counts[i];
        s.rhi_holder = &rhi_holder;
        s.rhi_slot = 3 * 8;
        return s;
    }
};

uint32_t last_query = 0xffffffff;
uint32_t gpu_ok(void*, uint32_t query) {
    last_query = query;
    return 6000;
}
uint32_t gpu_raises(void*, uint32_t) {
    RaiseException(0xE0000001, 0, 0, nullptr);
    return 1;
}

constexpr double sentinel = -123.0;

frame_stats untouched() {
    frame_stats s;
    for (double& v : s.ms) v = sentinel;
    return s;
}

TEST(Snapshot, ReadsSixFiguresAndCallsTheGpuQueryWithZero) {
    fake_host host;
    host.table[3] = reinterpret_cast<void*>(&gpu_ok);
    last_query = 0xffffffff;
    frame_stats out = untouched();
    ASSERT_TRUE(read_stats_from(host.sources(), &out));
    const double ms_per_cycle = 1e-6 * 1000.0;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out.ms[i], host.counts[i] * ms_per_cycle);
    EXPECT_EQ(out.ms[stat_gpu], 6000 * ms_per_cycle);
    EXPECT_EQ(last_query, 0u);
}

TEST(Snapshot, CountsAtOrAbove2To31StayPositive) {
    fake_host host;
    host.table[3] = reinterpret_cast<void*>(&gpu_ok);
    host.counts[2] = 0xFFFFFFFFu;
    frame_stats out = untouched();
    ASSERT_TRUE(read_stats_from(host.sources(), &out));
    EXPECT_EQ(out.ms[stat_draw], 4294967295.0 * (1e-6 * 1000.0));
}

TEST(Snapshot, RefusesAScaleThatIsNotPositiveWithoutWriting) {
    for (double spc : {0.0, -1e-6, std::numeric_limits<double>::quiet_NaN()}) {
        fake_host host;
        host.table[3] = reinterpret_cast<void*>(&gpu_ok);
        host.seconds_per_cycle = spc;
        frame_stats out = untouched();
        EXPECT_FALSE(read_stats_from(host.sources(), &out)) << spc;
        for (double v : out.ms) EXPECT_EQ(v, sentinel) << spc;
    }
}

TEST(Snapshot, NullRhiFailsAfterTheFiveCounts) {
    fake_host host;
    host.rhi_holder = nullptr;
    frame_stats out = untouched();
    EXPECT_FALSE(read_stats_from(host.sources(), &out));
    EXPECT_EQ(out.ms[stat_game], 1.0);
    EXPECT_EQ(out.ms[stat_gpu], sentinel);
}

TEST(Snapshot, FaultsEndTheSnapshotAndTheProcessGoesOn) {
    // A counter on a page that cannot be read.
    void* page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    ASSERT_NE(page, nullptr);
    {
        fake_host host;
        host.table[3] = reinterpret_cast<void*>(&gpu_ok);
        stat_sources_t s = host.sources();
        s.cycle_counters[3] = static_cast<const uint32_t*>(page);
        frame_stats out = untouched();
        EXPECT_FALSE(read_stats_from(s, &out));
    }
    // An RHI object whose table pointer leads nowhere.
    {
        fake_host host;
        host.rhi.vtable = static_cast<void* const*>(page);
        frame_stats out = untouched();
        EXPECT_FALSE(read_stats_from(host.sources(), &out));
    }
    // A GPU-time function that raises and does not handle it.
    {
        fake_host host;
        host.table[3] = reinterpret_cast<void*>(&gpu_raises);
        frame_stats out = untouched();
        EXPECT_FALSE(read_stats_from(host.sources(), &out));
    }
    VirtualFree(page, 0, MEM_RELEASE);
    // Still here, and a sound snapshot still works.
    fake_host host;
    host.table[3] = reinterpret_cast<void*>(&gpu_ok);
    frame_stats out = untouched();
    EXPECT_TRUE(read_stats_from(host.sources(), &out));
}

}  // namespace
