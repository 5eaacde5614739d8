#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <stdexcept>

#include "frame_report/run_sets.h"
#include "student_t.h"
#include "test_support.h"

namespace frame_report {
namespace {

TEST(StudentT, QuantilesMatchTablesAlsoForFractionalDegreesOfFreedom) {
    struct Case {
        double df, t975;
    };
    // Whole degrees from printed tables; fractional ones by numerical integration of the density.
    const Case cases[] = {{1, 12.7062}, {2, 4.3027}, {3, 3.1824}, {4, 2.7764}, {5, 2.5706}, {10, 2.2281},
                          {30, 2.0423}, {2.5, 3.574655}, {3.7, 2.867521}, {7.3, 2.345067}};
    for (const Case& c : cases) {
        EXPECT_NEAR(student_t_quantile(0.975, c.df), c.t975, 5e-5) << c.df;
        EXPECT_NEAR(student_t_quantile(0.025, c.df), -c.t975, 5e-5) << c.df;
        EXPECT_NEAR(student_t_cdf(c.t975, c.df), 0.975, 1e-5) << c.df;
    }
    EXPECT_NEAR(student_t_cdf(2.0, 3.7), 0.93909140, 1e-7);
    EXPECT_EQ(student_t_quantile(0.5, 4), 0.0);
}

TEST(Welch, IntervalWorkedOutByHand) {
    // Means 2 and 5.5, variances 1 and 5/3: SE^2 = 1/3 + 5/12 = 0.75;
    // df = 0.75^2 / ((1/3)^2 / 2 + (5/12)^2 / 3) = 4.9592; t(0.975, 4.9592) = 2.576958.
    const difference_interval d = welch_interval({1, 2, 3}, {4, 5, 6, 7}, 0.95);
    EXPECT_NEAR(d.degrees_of_freedom, 4.959184, 1e-6);
    EXPECT_NEAR(d.low, 1.268289, 1e-5);
    EXPECT_NEAR(d.high, 5.731711, 1e-5);
    EXPECT_EQ(verdict_from(d), verdict::b_higher);
}

// A run whose every frame takes 1000 / fps ms.
metrics run_at(double fps) {
    capture cap = testing::capture_from_intervals(std::vector<double>(200, 1000.0 / fps));
    return compute_metrics(cap);
}

std::vector<metrics> runs_at(const std::vector<double>& fps) {
    std::vector<metrics> runs;
    for (double f : fps) runs.push_back(run_at(f));
    return runs;
}

const metric_difference& difference_of(const std::vector<metric_difference>& all, const std::string& key) {
    for (const metric_difference& d : all)
        if (d.metric.key == key) return d;
    throw std::runtime_error("no metric " + key);
}

TEST(CompareRunSets, VerdictsOfHandMadeSets) {
    struct Case {
        const char* name;
        std::vector<double> a, b;
        verdict fps, frame_time;
    };
    const Case cases[] = {
        {"identical", {100, 101, 99}, {100, 101, 99}, verdict::no_clear_difference, verdict::no_clear_difference},
        {"5 % faster, small spread", {100, 100.5, 99.5}, {105, 105.5, 104.5}, verdict::b_higher, verdict::b_lower},
        {"5 % slower, small spread", {105, 105.5, 104.5}, {100, 100.5, 99.5}, verdict::b_lower, verdict::b_higher},
        {"5 % faster, spread larger than the shift", {100, 92, 108}, {105, 97, 113}, verdict::no_clear_difference,
         verdict::no_clear_difference},
        {"one run a side", {100}, {105}, verdict::no_verdict, verdict::no_verdict},
    };
    for (const Case& c : cases) {
        const std::vector<metric_difference> all = compare_run_sets(runs_at(c.a), runs_at(c.b));
        const metric_difference& fps = difference_of(all, "fps.average");
        EXPECT_EQ(fps.result, c.fps) << c.name;
        EXPECT_EQ(difference_of(all, "frame_time_ms.mean").result, c.frame_time) << c.name;
        const auto mean = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); };
        EXPECT_NEAR(fps.delta, mean(c.b) - mean(c.a), 1e-6) << c.name;
        if (fps.result != verdict::no_verdict) {
            EXPECT_LE(fps.interval.low, fps.delta) << c.name;
            EXPECT_GE(fps.interval.high, fps.delta) << c.name;
        }
    }
}

TEST(CompareRunSets, MetricsOneSideLacksHaveNoVerdict) {
    std::vector<metrics> a = runs_at({100, 101, 99});
    capture other = testing::capture_from_intervals(std::vector<double>(200, 10.0));
    other.has_timing.fill(false);
    std::vector<metrics> b(3, compute_metrics(other));
    const std::vector<metric_difference> all = compare_run_sets(a, b);
    const metric_difference& gpu = difference_of(all, "components_ms.gpu.mean");
    EXPECT_EQ(gpu.result, verdict::no_verdict);
    EXPECT_TRUE(std::isnan(gpu.delta));
    EXPECT_EQ(difference_of(all, "fps.average").result, verdict::no_clear_difference);
}

TEST(CompareRunSets, NoVerdictWithinTheDataResolutionNorOnSettings) {
    // Constant frames, so neither set varies: only the step of the values can say "no difference".
    struct Case {
        double a_ms, b_ms;
        verdict frame_time;
    };
    const Case cases[] = {
        {16.00, 16.01, verdict::no_clear_difference},  // one step of the recorder's two decimals
        {16.01, 16.00, verdict::no_clear_difference},
        {16.00, 16.02, verdict::b_higher},
    };
    for (const Case& c : cases) {
        const std::vector<metrics> a(3, compute_metrics(testing::capture_from_intervals(std::vector<double>(200, c.a_ms))));
        const std::vector<metrics> b(3, compute_metrics(testing::capture_from_intervals(std::vector<double>(200, c.b_ms))));
        const std::vector<metric_difference> all = compare_run_sets(a, b);
        EXPECT_EQ(difference_of(all, "frame_time_ms.p99").result, c.frame_time) << c.a_ms << " " << c.b_ms;
        // The FPS those frame times give differ by the same one step.
        const verdict fps = c.frame_time == verdict::no_clear_difference ? verdict::no_clear_difference
                                                                           : verdict::b_lower;
        EXPECT_EQ(difference_of(all, "fps.average").result, fps) << c.a_ms << " " << c.b_ms;
    }
    // The stutter window is set by the data's mean, not measured: no verdict even when it differs.
    const std::vector<metric_difference> all = compare_run_sets(runs_at({100, 100, 100}), runs_at({50, 50, 50}));
    EXPECT_EQ(difference_of(all, "stutter.window_frames").result, verdict::no_verdict);
}

TEST(SummariseRuns, SpreadIntervalAndOutlierRuns) {
    const std::vector<metrics> runs = runs_at({100, 100.5, 99.8, 110});
    const std::vector<metric_spread> spreads = summarise_runs(runs, 3.0);
    const metric_spread* fps = nullptr;
    for (const metric_spread& s : spreads)
        if (s.metric.key == "fps.average") fps = &s;
    ASSERT_NE(fps, nullptr);
    // Mean 102.575, sample SD 4.958746; t(0.975, 3) = 3.182446; median 100.25.
    EXPECT_NEAR(fps->mean, 102.575, 1e-6);
    EXPECT_NEAR(fps->stddev, 4.958746, 1e-5);
    EXPECT_NEAR(fps->ci_high - fps->mean, 3.182446 * 4.958746 / 2, 1e-4);
    EXPECT_NEAR(fps->mean - fps->ci_low, 3.182446 * 4.958746 / 2, 1e-4);
    EXPECT_NEAR(fps->min, 99.8, 1e-9);
    EXPECT_NEAR(fps->max, 110, 1e-9);
    EXPECT_EQ(fps->outlier_runs, std::vector<std::size_t>{3});

    const std::vector<metric_spread> lenient = summarise_runs(runs, 15.0);
    for (const metric_spread& s : lenient) {
        if (s.metric.key == "fps.average") {
            EXPECT_TRUE(s.outlier_runs.empty());
        }
    }
}

}  // namespace
}  // namespace frame_report
