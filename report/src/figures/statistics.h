#pragma once
// Plain descriptive statistics over samples; callers pass non-empty data.

#include <cstddef>
#include <vector>

namespace frame_report {

double mean_of(const std::vector<double>& values);
// Population standard deviation (divides by n).
double population_stddev(const std::vector<double>& values);
// R-7 percentile (linear between closest ranks) of ascending-sorted data;
// p in [0, 100].
double percentile_sorted(const std::vector<double>& sorted, double p);
std::vector<double> sorted_copy(std::vector<double> values);
// The same value as percentile_sorted of the sorted data, found without
// sorting it all; reorders the n values in place.
double percentile_in_place(double* values, std::size_t n, double p);
// For every i, the median (as percentile_sorted(..., 50)) of values[i - reach]
// ... values[i + reach] within the data; without values[i] itself when
// `leave_out_centre` (values[i] when nothing else is left). One pass with a
// sorted window, in place of a sort per value.
std::vector<double> moving_medians(const std::vector<double>& values, std::size_t reach, bool leave_out_centre);

}  // namespace frame_report
