#pragma once
// Percentiles of the frame times with the polls' blur taken out.
//
// The recorder sees a frame at the first poll after it ends, late by u in
// [0, p) for polling period p, so an interval is the frame's time plus
// u_i - u_(i-1): the game's distribution blurred by an error on (-p, p),
// triangular when the lateness of two polls is independent. That blur pushes
// the upper percentiles of a steady game up by most of a period.

#include <vector>

namespace frame_report {

// Frame times on a 0.01 ms grid and how much of the frames each holds.
struct grid_distribution {
    std::vector<double> at_ms;   // ascending
    std::vector<double> weight;  // same size; sums to the number of frames
};

// The histogram of the frames (0.01 ms bins) deconvolved by the triangular
// error of period_ms: a fixed number of Richardson-Lucy steps, started from
// the histogram blurred once. Deterministic; the weight stays within one
// period of the frames it comes from.
grid_distribution unblurred_frame_times(const std::vector<double>& sorted_ms, double period_ms);

// P(p) as R-7 over the frames' ranks: the frame at rank r (from 0) lies
// where the weight up to and including it first reaches r + 1/2; held within
// [lowest, highest], the frames' own extremes.
double unblurred_percentile(const grid_distribution& d, double p, double lowest, double highest);

}  // namespace frame_report
