#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

#include "frame_report/gate.h"
#include "gate_tests.h"
#include "run_cli.h"
#include "test_support.h"

namespace frame_report {

namespace gate_testing {

std::string run_text(double frame_ms, std::size_t frames) {
    std::string text = "clock,frame,game,game_cp,draw,draw_cp,rhit,gpu\r\n";
    double clock = 5.0;
    char row[160];
    for (std::size_t i = 0; i < frames; ++i) {
        // A steady pattern around the run's frame time, so every percentile is defined and alike across runs.
        const double frame = i == 0 ? 0.0 : frame_ms * (1.0 + 0.02 * static_cast<double>(i % 5) - 0.04);
        clock += frame / 1000.0;
        std::snprintf(row, sizeof row, "%.4f,%.2f,%.2f,0.50,%.2f,0.40,0.30,%.2f\r\n", clock, frame, frame * 0.5,
                      frame * 0.4, frame * 0.8);
        text += row;
    }
    return text;
}

std::vector<std::string> write_set(const std::filesystem::path& folder, const std::string& name,
                                   const std::vector<double>& frame_ms) {
    std::vector<std::string> paths;
    for (std::size_t r = 0; r < frame_ms.size(); ++r) {
        const auto path = folder / (name + "_" + std::to_string(r + 1) + ".csv");
        testing::write_text(path, run_text(frame_ms[r], 600));
        paths.push_back(path.string());
    }
    return paths;
}


cli_result gate(const std::vector<std::string>& baseline, const std::vector<std::string>& candidate,
                const std::vector<std::string>& options) {
    std::vector<std::string> args = {"gate"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), baseline.begin(), baseline.end());
    args.push_back("--");
    args.insert(args.end(), candidate.begin(), candidate.end());
    return run(args);
}

std::vector<double> scaled(const std::vector<double>& frame_ms, double factor) {
    std::vector<double> out;
    for (double f : frame_ms) out.push_back(f * factor);
    return out;
}

}  // namespace gate_testing

namespace {

using namespace gate_testing;

TEST(GateOutcome, FollowsTheMetricsSenseAndTheBoundaries) {
    struct Case {
        const char* name;
        double change, low, high, allowed;
        metric_sense sense;
        gate_outcome expected;
    };
    const auto higher = metric_sense::higher_is_better, lower = metric_sense::lower_is_better;
    const Case cases[] = {
        {"FPS down 5, all below 0", -5, -5.5, -4.5, 3, higher, gate_outcome::regressed},
        {"frame time up 5, all above 0", 5, 4.5, 5.5, 3, lower, gate_outcome::regressed},
        {"FPS up 5 is the better side", 5, 4.5, 5.5, 3, higher, gate_outcome::improved},
        {"frame time down 5", -5, -5.5, -4.5, 3, lower, gate_outcome::improved},
        {"shown worse, but within the allowed", -1, -1.5, -0.5, 3, higher, gate_outcome::pass},
        {"worse side up to exactly the allowed", -1, -3, 0.5, 3, higher, gate_outcome::pass},
        {"change exactly the allowed is no regression", -3, -3.5, -2.5, 3, higher, gate_outcome::inconclusive},
        {"shown worse, reaching past the allowed", -2, -4, -0.5, 3, higher, gate_outcome::inconclusive},
        {"worse than allowed but 0 inside", -5, -9, 1, 3, higher, gate_outcome::inconclusive},
        {"no interval", -5, NAN, NAN, 3, higher, gate_outcome::inconclusive},
        {"allowed 0: any shown worsening", 0.2, 0.1, 0.3, 0, lower, gate_outcome::regressed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome_text(outcome_of(c.change, c.low, c.high, c.allowed, c.sense)), outcome_text(c.expected))
            << c.name;
}

class Gate : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::fresh_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        baseline = write_set(folder, "base", tight);
    }
    const std::vector<double> tight = {16.00, 16.04, 15.96};  // runs within 0.25 % of each other
    std::filesystem::path folder;
    std::vector<std::string> baseline;
};

TEST_F(Gate, SetsWithKnownAnswers) {
    struct Case {
        const char* name;
        std::vector<double> candidate_ms;
        std::vector<const char*> outcomes;  // of fps.average, fps.low_1pct_avg, frame_time_ms.p99; null: not checked
        int code;
    };
    const Case cases[] = {
        // 5 % fewer FPS is 3 % past the average's limit; the lows and P99 change by about their 5 % limit.
        {"5 % slower", scaled(tight, 1 / 0.95), {"regressed", nullptr, nullptr}, 3},
        {"8 % slower", scaled(tight, 1 / 0.92), {"regressed", "regressed", "regressed"}, 3},
        {"1 % slower", scaled(tight, 1 / 0.99), {"pass", "pass", "pass"}, 0},
        {"5 % faster", scaled(tight, 1 / 1.05), {"improved", "improved", "improved"}, 0},
        {"noisy", {14.5, 16.3, 18.2}, {"inconclusive", "inconclusive", "inconclusive"}, 0},
    };
    int number = 0;
    for (const Case& c : cases) {
        const auto candidate = write_set(folder, "candidate" + std::to_string(++number), c.candidate_ms);
        const cli_result r = gate(baseline, candidate, {"--json"});
        ASSERT_EQ(r.code, c.code) << c.name << "\n" << r.err;
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        ASSERT_EQ(doc.at("metrics").size(), 3u) << c.name;
        for (std::size_t m = 0; m < 3; ++m)
            if (c.outcomes[m]) {
                EXPECT_EQ(doc.at("metrics").at(m).at("outcome"), c.outcomes[m]) << c.name << " " << m;
            }
        EXPECT_EQ(doc.at("exit_code"), c.code) << c.name;

        const cli_result text = gate(baseline, candidate, {});
        EXPECT_EQ(text.code, c.code) << c.name;
        EXPECT_NE(text.out.find(c.outcomes[0]), std::string::npos) << c.name << "\n" << text.out;
    }
}

TEST_F(Gate, TheChangeAndItsIntervalAreInPercentOfTheBaseline) {
    const auto candidate = write_set(folder, "slow", scaled(tight, 1 / 0.95));
    const nlohmann::json doc = nlohmann::json::parse(gate(baseline, candidate, {"--json"}).out);
    const nlohmann::json& fps = doc.at("metrics").at(0);
    EXPECT_EQ(fps.at("key"), "fps.average");
    EXPECT_EQ(fps.at("better"), "higher");
    EXPECT_NEAR(fps.at("change_pct").get<double>(), -5.0, 0.05);
    EXPECT_LT(fps.at("change_pct_ci95_low").get<double>(), fps.at("change_pct").get<double>());
    EXPECT_GT(fps.at("change_pct_ci95_high").get<double>(), fps.at("change_pct").get<double>());
    EXPECT_LT(fps.at("change_pct_ci95_high").get<double>(), -4.0);
    const nlohmann::json& p99 = doc.at("metrics").at(2);
    EXPECT_EQ(p99.at("better"), "lower");
    EXPECT_NEAR(p99.at("change_pct").get<double>(), 100 / 0.95 - 100, 0.1);
}

TEST_F(Gate, MaxRegressionReplacesTheGatedList) {
    const auto candidate = write_set(folder, "slightly", scaled(tight, 1 / 0.99));
    const cli_result strict = gate(baseline, candidate, {"--max-regression", "fps.average=0.5", "--json"});
    EXPECT_EQ(strict.code, 3) << strict.err;
    const nlohmann::json doc = nlohmann::json::parse(strict.out);
    ASSERT_EQ(doc.at("metrics").size(), 1u);
    EXPECT_EQ(doc.at("metrics").at(0).at("key"), "fps.average");
    EXPECT_EQ(doc.at("metrics").at(0).at("allowed_regression_pct"), 0.5);

    // The time-below keys follow --below-fps.
    const cli_result time_below =
        gate(baseline, candidate, {"--below-fps", "61", "--max-regression", "time_below_fps.fps61.pct=50", "--json"});
    ASSERT_NE(time_below.code, 2) << time_below.err;
    EXPECT_EQ(nlohmann::json::parse(time_below.out).at("metrics").at(0).at("better"), "lower");

    for (const char* bad : {"fps.avg=3", "frames=1", "fps.average", "fps.average=-1", "fps.average=x",
                            "fps.average=3,fps.average=4"}) {
        const cli_result r = gate(baseline, candidate, {"--max-regression", bad});
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << bad << ": " << r.err;
        EXPECT_NE(r.err.find("--max-regression"), std::string::npos) << r.err;
    }
}

TEST_F(Gate, SetFoldersAreReadRunByRun) {
    const auto set = folder / "set";
    std::filesystem::create_directories(set);
    write_set(set, "run", {16.0, 16.1, 15.9});
    testing::write_text(set / "run_1.json", R"({"format": 1, "game": {"exe_name": "Game.exe"}})");
    testing::write_text(set / "run_2.json", R"({"format": 1, "game": {"exe_name": "Other.exe"}})");
    // Without set.json the .csv files are the runs; the metadata files are no captures.
    cli_result r = gate(baseline, {set.string()}, {"--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc.at("candidate").at("runs").size(), 3u);
    ASSERT_EQ(doc.at("warnings").size(), 1u);
    EXPECT_NE(doc.at("warnings").at(0).get<std::string>().find("different games"), std::string::npos);
    EXPECT_NE(r.err.find("candidate 1"), std::string::npos) << r.err;

    // set.json names the runs and their order; a missing and a broken run are each named, and nothing is gated.
    testing::write_text(set / "set.json",
                        R"({"runs": [{"file": "run_3.csv"}, {"file": "run_1.csv"}, {"file": "gone.csv"},
                                     {"file": "broken.csv"}]})");
    testing::write_text(set / "broken.csv", "clock,frame\r\n");
    r = gate(baseline, {set.string()}, {});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("gone.csv: run 3 of the set is missing"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("broken.csv:1:"), std::string::npos) << r.err;

    testing::write_text(set / "set.json", R"({"runs": ["run_3.csv", "run_1.csv"]})");
    r = gate(baseline, {set.string()}, {"--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    doc = nlohmann::json::parse(r.out);
    ASSERT_EQ(doc.at("candidate").at("runs").size(), 2u);
    EXPECT_NE(doc.at("candidate").at("runs").at(0).at("file").get<std::string>().find("run_3.csv"),
              std::string::npos);
}

TEST_F(Gate, RefusesWhatItCannotGate) {
    const std::string one = baseline.front();
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"gate", one, one},  // no "--"
             {"gate", one, "--"},  // no candidate
             {"gate", "--html", "x.html", one, "--", one},
             {"runs", one, one, "--", one},  // "--" is for compare and gate
         }) {
        const cli_result r = run(args);
        EXPECT_EQ(r.code, 2) << args[1] << r.err;
    }
}

}  // namespace
}  // namespace frame_report
