// Location over this test program's own image, from several threads at once:
// nobody may see the failed status before its reason is written.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "locate.h"

namespace {

TEST(EnsureLocated, ConcurrentFirstCallersAllSeeTheOutcome) {
    constexpr int callers = 8;
    std::atomic<bool> go{false};
    std::vector<int32_t> status(callers);
    std::vector<std::string> reason(callers);
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i)
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            ensure_located();
            status[i] = locate_status;
            reason[i] = locate_error;
        });
    go = true;
    for (auto& t : threads) t.join();
    // This program holds no stat routine.
    for (int i = 0; i < callers; ++i) {
        EXPECT_EQ(status[i], locate_failed) << i;
        EXPECT_EQ(reason[i], "stat unit's DrawStat not found (game updated?)") << i;
    }
    ensure_located();  // later calls change nothing
    EXPECT_EQ(locate_status, locate_failed);
    EXPECT_STREQ(locate_error, "stat unit's DrawStat not found (game updated?)");
}

}  // namespace
