#pragma once
// A capture's health in one word, for the top of a page: good, caution or poor,
// with the reason. report/README.md gives the thresholds.

#include <string>

#include "frame_report/metrics.h"

namespace frame_report {

enum class health_level { good, caution, poor };
const char* health_word(health_level level);  // "good", "caution", "poor"

struct health_verdict {
    health_level level = health_level::good;
    std::string reason;  // the worst finding, or what makes it good
};

// Poor: an unreliable capture, or frames about as fast as the recorder polls.
// Caution: more than 0.1 % of the frames missed, time the recorder did not see,
// or P99 and the 1 % lows resting on fewer than 10 intervals. Good otherwise.
health_verdict judge_health(const metrics& m);

// How many of the slowest intervals a tail figure rests on: floor(n x share).
std::size_t tail_intervals(const metrics& m, double share);

}  // namespace frame_report
