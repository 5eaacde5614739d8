// The actual period of the 500 us high-resolution waitable timer, re-armed
// one-shot each time as the recorder does: the limit its capture is judged by.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

int main() {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 2 /* high resolution */, TIMER_ALL_ACCESS);
    if (!timer) {
        std::printf("high-resolution timer unavailable\n");
        return 1;
    }
    LARGE_INTEGER freq, before, after;
    QueryPerformanceFrequency(&freq);
    std::vector<double> periods;
    for (int i = 0; i < 2000; ++i) {
        LARGE_INTEGER due;
        due.QuadPart = -5000;  // 500 us, relative
        QueryPerformanceCounter(&before);
        SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
        WaitForSingleObject(timer, INFINITE);
        QueryPerformanceCounter(&after);
        periods.push_back((after.QuadPart - before.QuadPart) * 1000.0 / freq.QuadPart);
    }
    std::sort(periods.begin(), periods.end());
    const auto at = [&](double q) { return periods[static_cast<size_t>(q * (periods.size() - 1))]; };
    // One machine-readable line for the script, in ms.
    std::printf("timer_period_ms median=%.3f p10=%.3f p90=%.3f p99=%.3f\n", at(0.5), at(0.1), at(0.9), at(0.99));
    return 0;
}
