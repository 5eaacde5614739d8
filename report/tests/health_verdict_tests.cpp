#include <gtest/gtest.h>

#include "frame_report/health_verdict.h"

namespace frame_report {
namespace {

TEST(HealthVerdict, WorstFindingDecidesAtTheDocumentedEdges) {
    struct Case {
        const char* what;
        std::size_t intervals;
        double missed_pct;
        double unseen_ms;  // in one stretch, 1 % of the time past 1000 ms here
        bool at_polls_limit;
        health_level level;
        const char* reason_starts;
    };
    const Case cases[] = {
        {"steady and long enough", 1000, 0.0, 0, false, health_level::good, "no frames missed; P99 rests on 10"},
        {"a few missed, within 0.1 %", 5000, 0.1, 0, false, health_level::good, "an estimated 0.10 %"},
        {"more than 0.1 % missed", 5000, 0.11, 0, false, health_level::caution, "an estimated 0.11 %"},
        {"5 % missed is still caution", 5000, 5.0, 0, false, health_level::caution, "an estimated 5.00 %"},
        {"more than 5 % missed", 5000, 5.01, 0, false, health_level::poor, "unreliable: 5.0 % of the frames"},
        {"time unseen", 5000, 0.0, 250, false, health_level::caution, "the recorder saw nothing for 0.25 s in all"},
        {"more than 1 % unseen", 5000, 0.0, 1001, false, health_level::poor, "unreliable: the recorder saw nothing for 1.0 %"},
        {"P99 on 9 intervals", 999, 0.0, 0, false, health_level::caution, "P99 and the 1 % lows rest on 9 of 999"},
        {"at the polls' limit", 5000, 0.0, 0, true, health_level::poor, "frames come about as fast as the recorder polls"},
        {"the polls' limit outweighs a short capture", 50, 1.0, 0, true, health_level::poor, "frames come about"},
        {"missed frames outweigh a short capture", 50, 0.5, 0, false, health_level::caution, "an estimated 0.50 %"},
    };
    for (const Case& c : cases) {
        metrics m;
        m.intervals = c.intervals;
        m.health.missed_frames_pct = c.missed_pct;
        m.health.missed_frames = c.missed_pct > 0 ? 3 : 0;
        if (c.unseen_ms > 0) m.health.unseen.push_back({100, c.unseen_ms, 30});
        m.health.unseen_ms = c.unseen_ms;
        m.health.unseen_pct = c.unseen_ms / 1000.0;  // of 100 s
        m.health.unreliable = m.health.unseen_pct > 1.0 || c.missed_pct > 5.0;  // as the health rules set it
        m.health.at_polls_limit = c.at_polls_limit;
        m.health.polling_period_ms = 1.15;
        const health_verdict v = judge_health(m);
        EXPECT_EQ(health_word(v.level), std::string(health_word(c.level))) << c.what;
        EXPECT_EQ(v.reason.rfind(c.reason_starts, 0), 0u) << c.what << ": " << v.reason;
    }
}

}  // namespace
}  // namespace frame_report
