#include "statistics.h"

#include "exact_sum.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace frame_report {

// Summed in whole nanoseconds where the values allow it, so the mean of equal
// values is that value and the deviations from it are exactly zero.
double mean_of(const std::vector<double>& values) {
    const auto n = static_cast<double>(values.size());
    if (const auto ns = whole_nanoseconds(values)) {
        wide_int sum = 0;
        for (std::int64_t v : *ns) sum += v;
        const auto count = static_cast<wide_int>(ns->size());
        if (sum % count == 0) return static_cast<double>(static_cast<std::int64_t>(sum / count)) / 1e6;
        return static_cast<double>(sum) / n / 1e6;
    }
    return std::accumulate(values.begin(), values.end(), 0.0) / n;
}

double population_stddev(const std::vector<double>& values) {
    const double mean = mean_of(values);
    double squares = 0;
    for (double v : values) squares += (v - mean) * (v - mean);
    return std::sqrt(squares / static_cast<double>(values.size()));
}

double percentile_sorted(const std::vector<double>& sorted, double p) {
    const double rank = (static_cast<double>(sorted.size()) - 1.0) * p / 100.0;
    const auto lower = static_cast<std::size_t>(std::floor(rank));
    if (lower + 1 >= sorted.size()) return sorted.back();
    const double fraction = rank - static_cast<double>(lower);
    return sorted[lower] + fraction * (sorted[lower + 1] - sorted[lower]);
}

std::vector<double> sorted_copy(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values;
}

}  // namespace frame_report
