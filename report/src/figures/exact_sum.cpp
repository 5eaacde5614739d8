#include "exact_sum.h"

#include <cmath>

namespace frame_report {

std::optional<std::vector<std::int64_t>> whole_nanoseconds(const std::vector<double>& ms) {
    constexpr double day_ms = 86400e3;
    std::vector<std::int64_t> ns;
    ns.reserve(ms.size());
    for (double v : ms) {
        if (!(v >= 0 && v <= day_ms)) return std::nullopt;
        const double scaled = v * 1e6;
        const double whole = std::nearbyint(scaled);
        if (std::abs(scaled - whole) > 1e-3) return std::nullopt;
        ns.push_back(static_cast<std::int64_t>(whole));
    }
    return ns;
}

std::uint64_t integer_sqrt(std::uint64_t value) {
    auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(value)));
    while (root > 0 && static_cast<wide_int>(root) * root > value) --root;
    while (static_cast<wide_int>(root + 1) * (root + 1) <= value) ++root;
    return root;
}

}  // namespace frame_report
