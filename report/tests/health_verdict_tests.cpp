#include <gtest/gtest.h>

#include "frame_report/health_verdict.h"

namespace frame_report {
namespace {

TEST(HealthVerdict, WorstFindingDecidesAtTheDocumentedEdges) {
    struct Case {
        const char* what;
        std::size_t intervals;
        double missed_pct;
        bool polling_seen;
        health_level level;
        const char* reason_starts;
    };
    const Case cases[] = {
        {"steady and long enough", 1000, 0.0, false, health_level::good, "no frames missed; P99 rests on 10"},
        {"a few missed, within 0.1 %", 5000, 0.1, false, health_level::good, "an estimated 0.10 %"},
        {"more than 0.1 % missed", 5000, 0.11, false, health_level::caution, "an estimated 0.11 %"},
        {"1 % missed is still caution", 5000, 1.0, false, health_level::caution, "an estimated 1.00 %"},
        {"more than 1 % missed", 5000, 1.01, false, health_level::poor, "an estimated 1.01 %"},
        {"P99 on 9 intervals", 999, 0.0, false, health_level::caution, "P99 and the 1 % lows rest on 9 of 999"},
        {"at the polls' limit", 5000, 0.0, true, health_level::poor, "frames come about as fast as the recorder polls"},
        {"the polls' limit outweighs a short capture", 50, 5.0, true, health_level::poor, "frames come about"},
        {"missed frames outweigh a short capture", 50, 0.5, false, health_level::caution, "an estimated 0.50 %"},
    };
    for (const Case& c : cases) {
        metrics m;
        m.intervals = c.intervals;
        m.health.missed_frames_pct = c.missed_pct;
        m.health.missed_frames = c.missed_pct > 0 ? 3 : 0;
        m.health.polling_period_seen = c.polling_seen;
        m.health.polling_period_ms = 1.15;
        const health_verdict v = judge_health(m);
        EXPECT_EQ(health_word(v.level), std::string(health_word(c.level))) << c.what;
        EXPECT_EQ(v.reason.rfind(c.reason_starts, 0), 0u) << c.what << ": " << v.reason;
    }
}

}  // namespace
}  // namespace frame_report
