#include "poll_probe.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// The recorder's wait: 500 us, relative.
constexpr LONGLONG poll_wait_100ns = -5000;

double percentile_of_sorted(const std::vector<double>& sorted, double p) {
    const double rank = p / 100.0 * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (rank - static_cast<double>(below));
}

// One wait exactly as the recorder's thread waits (recording/record_exports.cpp).
void wait_like_the_recorder(HANDLE timer) {
    if (!timer) {
        Sleep(1);
        return;
    }
    LARGE_INTEGER due;
    due.QuadPart = poll_wait_100ns;
    SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    WaitForSingleObject(timer, INFINITE);
}

}  // namespace

poll_period_figures describe_poll_periods(std::vector<double> periods_ms) {
    poll_period_figures f;
    f.waits = periods_ms.size();
    if (periods_ms.empty()) return f;
    std::sort(periods_ms.begin(), periods_ms.end());
    f.median_ms = percentile_of_sorted(periods_ms, 50);
    f.p90_ms = percentile_of_sorted(periods_ms, 90);
    f.min_ms = periods_ms.front();
    f.max_ms = periods_ms.back();
    return f;
}

poll_probe_result probe_poll_period(double budget_ms, std::size_t most_waits) {
    poll_probe_result result;
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    result.wait = timer ? "high_resolution_timer" : "sleep_1ms";
    LARGE_INTEGER frequency, start, before, after;
    QueryPerformanceFrequency(&frequency);
    const double ms_per_tick = 1000.0 / static_cast<double>(frequency.QuadPart);
    std::vector<double> periods;
    periods.reserve(most_waits);
    wait_like_the_recorder(timer);
    QueryPerformanceCounter(&start);
    before = start;
    while (periods.size() < most_waits && (before.QuadPart - start.QuadPart) * ms_per_tick < budget_ms) {
        wait_like_the_recorder(timer);
        QueryPerformanceCounter(&after);
        periods.push_back((after.QuadPart - before.QuadPart) * ms_per_tick);
        before = after;
    }
    if (timer) CloseHandle(timer);
    result.figures = describe_poll_periods(std::move(periods));
    return result;
}
