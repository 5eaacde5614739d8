#include "frame_report/health_verdict.h"

#include <cmath>

#include "number_format.h"

namespace frame_report {

namespace {

constexpr double poor_missed_pct = 1.0;
constexpr double caution_missed_pct = 0.1;  // where the health warning starts
constexpr std::size_t fewest_tail_intervals = 10;

std::string missed_reason(const metrics& m) {
    return "an estimated " + fixed(m.health.missed_frames_pct, 2) + " % of the frames (" +
           std::to_string(m.health.missed_frames) + ") passed unseen between two polls";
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
    if (h.polling_period_seen)
        return {health_level::poor, "frames come about as fast as the recorder polls (every " +
                                        fixed(h.polling_period_ms, 2) + " ms): the FPS figures are a lower bound"};
    if (h.missed_frames_pct > poor_missed_pct) return {health_level::poor, missed_reason(m)};
    if (h.missed_frames_pct > caution_missed_pct) return {health_level::caution, missed_reason(m)};
    const std::size_t tail = tail_intervals(m, 0.01);
    if (tail < fewest_tail_intervals)
        return {health_level::caution, "P99 and the 1 % lows rest on " + std::to_string(tail) + " of " +
                                           std::to_string(m.intervals) + " intervals: a longer capture steadies them"};
    return {health_level::good, h.missed_frames == 0
                                    ? "no frames missed; P99 rests on " + std::to_string(tail) + " intervals"
                                    : missed_reason(m) + ", within 0.1 %"};
}

}  // namespace frame_report
