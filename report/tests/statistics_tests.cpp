#include <gtest/gtest.h>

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

TEST(Stddev, DividesByCountNotCountMinusOne) {
    EXPECT_DOUBLE_EQ(population_stddev({2, 4, 4, 4, 5, 5, 7, 9}), 2.0);
}

}  // namespace
}  // namespace frame_report
