#pragma once
// Plain descriptive statistics over samples; callers pass non-empty data.

#include <vector>

namespace frame_report {

double mean_of(const std::vector<double>& values);
// Population standard deviation (divides by n).
double population_stddev(const std::vector<double>& values);
// R-7 percentile (linear between closest ranks) of ascending-sorted data;
// p in [0, 100].
double percentile_sorted(const std::vector<double>& sorted, double p);
std::vector<double> sorted_copy(std::vector<double> values);

}  // namespace frame_report
