#include "poll_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace frame_report {

namespace {

constexpr double grid_ms = 0.01;  // the step the recorder writes
constexpr int unblur_steps = 200;

// out = x convolved with the triangle (m - |k|) / m^2, k in (-m, m): a box of
// m bins forward, then one backward, each a running sum. Bins beyond x are 0.
void blur(const std::vector<double>& x, std::size_t m, std::vector<double>& box, std::vector<double>& out) {
    const std::size_t n = x.size();
    const double share = 1.0 / static_cast<double>(m);
    double sum = 0;
    for (std::size_t j = 0; j < n; ++j) {
        sum += x[j];
        if (j >= m) sum -= x[j - m];
        box[j] = std::max(0.0, sum) * share;
    }
    sum = 0;
    for (std::size_t j = n; j-- > 0;) {
        sum += box[j];
        if (j + m < n) sum -= box[j + m];
        out[j] = std::max(0.0, sum) * share;
    }
}

// Richardson-Lucy on one stretch of bins that no weight outside it reaches:
// f <- f * (K * (g / (K * f))), K the symmetric triangle. The observed bins
// lie `reach` bins from either end; the weight stays between the lowest and
// the highest of them (a game's frames lie within the span the blur widened),
// so frames of one length keep exactly that length.
std::vector<double> unblur(const std::vector<double>& observed, std::size_t m, std::size_t reach) {
    const std::size_t n = observed.size();
    std::vector<double> estimate(n), box(n), predicted(n), ratio(n), back(n);
    blur(observed, m, box, estimate);
    for (std::size_t j = 0; j < n; ++j)
        if (j < reach || j + reach >= n) estimate[j] = 0;
    for (int step = 0; step < unblur_steps; ++step) {
        blur(estimate, m, box, predicted);
        for (std::size_t j = 0; j < n; ++j) ratio[j] = observed[j] > 0 && predicted[j] > 0 ? observed[j] / predicted[j] : 0;
        blur(ratio, m, box, back);
        for (std::size_t j = 0; j < n; ++j) estimate[j] *= back[j];
    }
    return estimate;
}

}  // namespace

grid_distribution unblurred_frame_times(const std::vector<double>& sorted_ms, double period_ms) {
    grid_distribution d;
    if (sorted_ms.empty()) return d;
    std::vector<std::int64_t> bins;
    bins.reserve(sorted_ms.size());
    for (double v : sorted_ms) bins.push_back(std::llround(v / grid_ms));
    // The lateness takes m values a bin apart; the error between two polls lies within m - 1 bins.
    const auto m = static_cast<std::size_t>(std::max(1.0, std::round(period_ms / grid_ms)));
    const auto reach = static_cast<std::int64_t>(m - 1);
    for (std::size_t first = 0; first < bins.size();) {
        // A stretch ends where the next frame lies too far off for either one's blur to reach the other.
        std::size_t last = first;
        while (last + 1 < bins.size() && bins[last + 1] - bins[last] <= 2 * reach) ++last;
        const std::int64_t origin = bins[first] - reach;
        std::vector<double> observed(static_cast<std::size_t>(bins[last] + reach - origin + 1), 0.0);
        for (std::size_t i = first; i <= last; ++i) observed[static_cast<std::size_t>(bins[i] - origin)] += 1;
        const std::vector<double> estimate = m > 1 ? unblur(observed, m, static_cast<std::size_t>(reach)) : observed;
        for (std::size_t j = 0; j < estimate.size(); ++j) {
            if (estimate[j] <= 0) continue;
            d.at_ms.push_back(static_cast<double>(origin + static_cast<std::int64_t>(j)) * grid_ms);
            d.weight.push_back(estimate[j]);
        }
        first = last + 1;
    }
    return d;
}

double unblurred_percentile(const grid_distribution& d, double p, double lowest, double highest) {
    if (d.weight.empty()) return lowest;
    double total = 0;
    for (double w : d.weight) total += w;
    // The value of the frame at rank r (from 0): where the weight passes r + 1/2,
    // the middle of that frame's share, so a frame the blur did not spread keeps its value.
    const auto at_rank = [&](double r) {
        const double wanted = (r + 0.5) * (1 - 1e-12);
        double so_far = 0;
        for (std::size_t j = 0; j < d.weight.size(); ++j) {
            so_far += d.weight[j];
            if (so_far >= wanted) return d.at_ms[j];
        }
        return d.at_ms.back();
    };
    // R-7 over the ranks, as the percentiles of the frames themselves.
    const double frames = std::round(total);
    const double h = (frames - 1) * p / 100;
    const double k = std::floor(h);
    const double below = at_rank(k);
    const double value = k + 1 >= frames ? below : below + (h - k) * (at_rank(k + 1) - below);
    return std::min(highest, std::max(lowest, value));
}

}  // namespace frame_report
