#pragma once
// Frame values carry two decimals. Counted in whole nanoseconds they add up
// exactly, so means, windows and their comparisons do not drift.

#include <cstdint>
#include <optional>
#include <vector>

namespace frame_report {

using wide_int = __int128;

// Each millisecond value as whole nanoseconds; nullopt when one is not a whole
// nanosecond, negative, or beyond a day, and the callers fall back to doubles.
std::optional<std::vector<std::int64_t>> whole_nanoseconds(const std::vector<double>& ms);

// Largest w with w * w <= value.
std::uint64_t integer_sqrt(std::uint64_t value);

}  // namespace frame_report
