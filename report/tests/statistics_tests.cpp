#include <gtest/gtest.h>

#include <algorithm>

#include "statistics.h"

namespace frame_report {
namespace {

// rank h = (n - 1) p / 100, then linear between the two closest ranks.
TEST(PercentileR7, InterpolatesBetweenClosestRanks) {
    struct Case {
        std::vector<double> sorted;
        double p;
        double expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 0, 1},         {{1, 2, 3, 4}, 100, 4},     {{1, 2, 3, 4}, 50, 2.5},
        {{1, 2, 3, 4}, 25, 1.75},     {{10, 20}, 99, 19.9},       {{7}, 99.9, 7},
        {{0, 10, 20, 30, 40}, 90, 36}, {{0, 10, 20, 30, 40}, 99.9, 39.96},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(percentile_sorted(c.sorted, c.p), c.expected, 1e-9) << "p=" << c.p << " n=" << c.sorted.size();
}

// The fast forms must give exactly what sorting and percentile_sorted give:
// ties, the window cut at either end, and a window left with one value.
TEST(FastPercentiles, EqualSortingExactly) {
    const std::vector<double> values = {5, 1, 1, 9, 3, 3, 3, 7, 0.5, 12, 2, 2, 8, 1, 6, 4, 4, 11, 0.25, 3};
    for (std::size_t reach : {1u, 2u, 8u, 30u})
        for (bool leave_out : {false, true}) {
            const std::vector<double> fast = moving_medians(values, reach, leave_out);
            ASSERT_EQ(fast.size(), values.size());
            for (std::size_t i = 0; i < values.size(); ++i) {
                std::vector<double> around;
                for (std::size_t j = i > reach ? i - reach : 0; j < std::min(values.size(), i + reach + 1); ++j)
                    if (!(leave_out && j == i)) around.push_back(values[j]);
                EXPECT_EQ(fast[i], percentile_sorted(sorted_copy(around), 50)) << reach << leave_out << " at " << i;
            }
        }
    EXPECT_EQ(moving_medians({4.5}, 8, true), std::vector<double>{4.5});
    for (double p : {0.0, 33.3, 50.0, 99.0, 99.9, 100.0}) {
        std::vector<double> copy = values;
        EXPECT_EQ(percentile_in_place(copy.data(), copy.size(), p), percentile_sorted(sorted_copy(values), p)) << p;
    }
}

TEST(Stddev, DividesByCountNotCountMinusOne) {
    EXPECT_DOUBLE_EQ(population_stddev({2, 4, 4, 4, 5, 5, 7, 9}), 2.0);
}

}  // namespace
}  // namespace frame_report
