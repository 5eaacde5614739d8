#include "frame_report/health_verdict.h"

#include <cmath>

#include "capture_health.h"
#include "number_format.h"

namespace frame_report {

namespace {

constexpr std::size_t fewest_tail_intervals = 10;

std::string missed_reason(const metrics& m) {
    return "an estimated " + fixed(m.health.missed_frames_pct, 2) + " % of the frames (" +
           std::to_string(m.health.missed_frames) + ") passed unseen between two polls";
}

std::string unreliable_reason(const capture_health& h) {
    std::string why;
    if (h.unseen_pct > unreliable_unseen_pct)
        why = "the recorder saw nothing for " + fixed(h.unseen_pct, 1) + " % of the time";
    if (h.missed_frames_pct > unreliable_missed_pct)
        why += (why.empty() ? "" : " and ") + fixed(h.missed_frames_pct, 1) + " % of the frames were missed";
    return "unreliable: " + (why.empty() ? std::string("the figures rest on estimates") : why) + "; record it again";
}

}  // namespace

const char* health_word(health_level level) {
    switch (level) {
        case health_level::good: return "good";
        case health_level::caution: return "caution";
        case health_level::poor: return "poor";
    }
    return "?";
}

std::size_t tail_intervals(const metrics& m, double share) {
    return static_cast<std::size_t>(std::floor(static_cast<double>(m.intervals) * share));
}

health_verdict judge_health(const metrics& m) {
    const capture_health& h = m.health;
    if (h.unreliable) return {health_level::poor, unreliable_reason(h)};
    if (h.at_polls_limit)
        return {health_level::poor, "frames come about as fast as the recorder polls (every " +
                                        fixed(h.polling_period_ms, 2) + " ms): the FPS figures are a lower bound"};
    if (h.missed_frames_pct > missed_frames_warning_pct)
        return {health_level::caution, missed_reason(m) + "; the figures count them as estimated"};
    if (!h.unseen.empty())
        return {health_level::caution, "the recorder saw nothing for " + fixed(h.unseen_ms / 1000, 2) +
                                           " s in all (" + std::to_string(h.unseen.size()) +
                                           (h.unseen.size() == 1 ? " stretch" : " stretches") + ")"};
    const std::size_t tail = tail_intervals(m, 0.01);
    if (tail < fewest_tail_intervals)
        return {health_level::caution, "P99 and the 1 % lows rest on " + std::to_string(tail) + " of " +
                                           std::to_string(m.intervals) + " intervals: a longer capture steadies them"};
    return {health_level::good, h.missed_frames == 0
                                    ? "no frames missed; P99 rests on " + std::to_string(tail) + " intervals"
                                    : missed_reason(m) + ", within " + fixed(missed_frames_warning_pct, 1) + " %"};
}

}  // namespace frame_report
