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

double percentile_in_place(double* values, std::size_t n, double p) {
    const double rank = (static_cast<double>(n) - 1.0) * p / 100.0;
    const auto lower = static_cast<std::size_t>(std::floor(rank));
    if (lower + 1 >= n) return *std::max_element(values, values + n);
    std::nth_element(values, values + lower, values + n);
    // Everything after the lower rank is at least as large; its least is the next rank.
    const double below = values[lower];
    const double above = *std::min_element(values + lower + 1, values + n);
    const double fraction = rank - static_cast<double>(lower);
    return below + fraction * (above - below);
}

std::vector<double> moving_medians(const std::vector<double>& values, std::size_t reach, bool leave_out_centre) {
    const std::size_t n = values.size();
    std::vector<double> medians(n);
    std::vector<double> window;  // values[first, last), sorted
    window.reserve(2 * reach + 1);
    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t want_first = i > reach ? i - reach : 0, want_last = std::min(n, i + reach + 1);
        for (; first < want_first; ++first)
            window.erase(std::lower_bound(window.begin(), window.end(), values[first]));
        for (; last < want_last; ++last)
            window.insert(std::upper_bound(window.begin(), window.end(), values[last]), values[last]);
        // The window without the centre: one copy of its value skipped.
        const std::size_t skipped =
            leave_out_centre ? static_cast<std::size_t>(std::lower_bound(window.begin(), window.end(), values[i]) -
                                                        window.begin())
                             : window.size();
        const std::size_t m = leave_out_centre ? window.size() - 1 : window.size();
        if (m == 0) {
            medians[i] = values[i];
            continue;
        }
        const auto at = [&](std::size_t k) { return window[k < skipped ? k : k + 1]; };
        // As percentile_sorted(…, 50) over those m values.
        const double rank = (static_cast<double>(m) - 1.0) * 50 / 100.0;
        const auto lower = static_cast<std::size_t>(std::floor(rank));
        if (lower + 1 >= m) {
            medians[i] = at(m - 1);
            continue;
        }
        const double fraction = rank - static_cast<double>(lower);
        medians[i] = at(lower) + fraction * (at(lower + 1) - at(lower));
    }
    return medians;
}

std::vector<double> sorted_copy(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values;
}

}  // namespace frame_report
