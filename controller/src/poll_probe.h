#pragma once
// How long the recorder's wait between two polls takes on this machine. The
// recorder re-arms a one-shot high-resolution waitable timer for 500 us before
// each poll; the system rounds that up to its own timer resolution (about
// 1.2 ms under Wine), which a capture of a fast game cannot always show.
#include <cstddef>
#include <string>
#include <vector>

struct poll_period_figures {
    std::size_t waits = 0;  // waits measured
    double median_ms = 0;   // P(50)
    double p90_ms = 0;      // P(90)
    double min_ms = 0, max_ms = 0;
};

// Median and P(90) as the report computes percentiles: linear interpolation
// between the closest ranks of the sorted values. Empty input gives zeros.
poll_period_figures describe_poll_periods(std::vector<double> periods_ms);

struct poll_probe_result {
    poll_period_figures figures;
    std::string wait;  // "high_resolution_timer", or "sleep_1ms" where that timer cannot be made (as the recorder does)
};

// Times up to `most_waits` of the recorder's own wait, stopping after
// `budget_ms`; the first wait, which may start mid-tick, is left out.
poll_probe_result probe_poll_period(double budget_ms = 200, std::size_t most_waits = 150);
