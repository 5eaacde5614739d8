#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "frame_report/frame_report.h"
#include "test_support.h"

namespace frame_report {
namespace {

using nlohmann::json;

json::json_pointer pointer_for(std::string key) {
    std::replace(key.begin(), key.end(), '.', '/');
    return json::json_pointer("/" + key);
}

struct loaded_capture {
    capture data;
    metrics values;
};

loaded_capture hand_made() {
    std::istringstream in(testing::hand_made_capture_text());
    load_result result = parse_capture(in, "hand.csv");
    EXPECT_TRUE(result.ok());
    return {result.data, compute_metrics(result.data)};
}

// Every interval 20 ms, no torn rows: 50 FPS.
loaded_capture steady_20ms() {
    capture cap = testing::capture_from_intervals(std::vector<double>(10, 20.0));
    cap.source = "steady.csv";
    return {cap, compute_metrics(cap)};
}

TEST(JsonOutput, HasEveryMetricWithItsValue) {
    const loaded_capture hand = hand_made();
    const json doc = json::parse(metrics_json(hand.values, hand.data.warnings));
    EXPECT_EQ(doc.at("file"), "hand.csv");
    ASSERT_EQ(doc.at("warnings").size(), 1u);
    EXPECT_NE(doc.at("warnings")[0].get<std::string>().find("line 2"), std::string::npos);

    const json& values = doc.at("metrics");
    for (const metric_entry& e : list_metrics(hand.values)) {
        if (is_health_key(e.key)) {
            EXPECT_TRUE(doc.at("health").contains(e.key.substr(7))) << e.key;
            continue;
        }
        ASSERT_TRUE(values.contains(pointer_for(e.key))) << e.key;
        const json& v = values.at(pointer_for(e.key));
        if (e.decimals == 0)
            EXPECT_TRUE(v.is_number_integer()) << e.key;
        else
            EXPECT_NEAR(v.get<double>(), e.value, 1e-12) << e.key;
    }
    EXPECT_EQ(values.at("frames"), 11);
    EXPECT_EQ(values.at("torn_rows"), 1);
    EXPECT_EQ(values.at("stutter").at("count"), 1);
    EXPECT_NEAR(values.at("frame_time_ms").at("p99").get<double>(), 38.2, 1e-9);
    EXPECT_NEAR(values.at("fps").at("low_1pct_avg").get<double>(), 25.0, 1e-9);
    EXPECT_NEAR(values.at("components_ms").at("game").at("p99").get<double>(), 28.6, 1e-9);
    EXPECT_NEAR(values.at("limiter_pct").at("gpu").get<double>(), 60.0, 1e-9);
}

TEST(JsonOutput, CompareGivesBothValuesDeltaAndPercent) {
    const loaded_capture a = hand_made();
    const loaded_capture b = steady_20ms();
    const json doc = json::parse(compare_json(a.values, a.data.warnings, b.values, b.data.warnings));
    EXPECT_EQ(doc.at("a").at("file"), "hand.csv");
    EXPECT_EQ(doc.at("b").at("file"), "steady.csv");

    const json& fps = doc.at("comparison").at("fps").at("average");
    EXPECT_NEAR(fps.at("a").get<double>(), 10 / 0.14, 1e-9);
    EXPECT_NEAR(fps.at("b").get<double>(), 50.0, 1e-9);
    EXPECT_NEAR(fps.at("delta").get<double>(), 50.0 - 10 / 0.14, 1e-9);
    EXPECT_NEAR(fps.at("delta_pct").get<double>(), -30.0, 1e-9);  // 50 / 71.43 = 0.7

    const json& torn = doc.at("comparison").at("torn_rows");
    EXPECT_EQ(torn.at("delta"), -1);
    EXPECT_NEAR(torn.at("delta_pct").get<double>(), -100.0, 1e-9);
    // From zero there is no percentage.
    const json reversed = json::parse(compare_json(b.values, {}, a.values, {}));
    EXPECT_TRUE(reversed.at("comparison").at("torn_rows").at("delta_pct").is_null());
}

TEST(CompareTable, ShowsBothValuesWithDelta) {
    const std::string table = compare_table(hand_made().values, steady_20ms().values);
    std::istringstream lines(table);
    std::string line;
    bool found = false;
    while (std::getline(lines, line))
        if (line.rfind("Average FPS", 0) == 0) {
            found = true;
            std::istringstream cells(line.substr(line.find(')') + 1));
            std::string a, b, delta, pct, unit;
            cells >> a >> b >> delta >> pct >> unit;
            EXPECT_EQ(a, "71.43");
            EXPECT_EQ(b, "50.00");
            EXPECT_EQ(delta, "-21.43");
            EXPECT_EQ(pct, "-30.0");
            EXPECT_EQ(unit, "fps");
        }
    EXPECT_TRUE(found) << table;
}

TEST(Undefined, ShowsAsNaEverywhere) {
    capture flat = testing::capture_from_intervals(std::vector<double>(50, 16.67));
    capture zeros = testing::capture_from_intervals({0, 0, 0});
    const metrics a = compute_metrics(flat), b = compute_metrics(zeros);
    // The change of a spread of exactly 0 has no percentage.
    const json doc = json::parse(compare_json(a, {}, a, {}));
    EXPECT_TRUE(doc.at("comparison").at("frame_time_ms").at("stddev").at("delta_pct").is_null());
    std::istringstream table(compare_table(a, a));
    for (std::string line; std::getline(table, line);) {
        if (line.rfind("Frame time std deviation", 0) == 0) {
            EXPECT_NE(line.find("n/a"), std::string::npos) << line;
        }
    }
    // The stutter share of no time at all.
    EXPECT_TRUE(json::parse(metrics_json(b, {})).at("metrics").at("stutter").at("time_share_pct").is_null());
    std::istringstream text(text_table(b));
    bool shown = false;
    for (std::string line; std::getline(text, line);)
        if (line.rfind("Stutter share of time", 0) == 0) shown = line.find("n/a") != std::string::npos;
    EXPECT_TRUE(shown) << text_table(b);
}

TEST(SummaryCsv, WritesTheHeaderOnceAndOneRowPerRun) {
    const auto folder = testing::fresh_folder("summary_csv");
    const std::string path = (folder / "runs.csv").string();
    ASSERT_EQ(append_summary_csv(path, {hand_made().values}, {"low"}), "");
    ASSERT_EQ(append_summary_csv(path, {steady_20ms().values, hand_made().values}), "");
    // Rows with other columns (other --below-fps rates) would fall under the wrong header: refused, file untouched.
    metrics other_rates = hand_made().values;
    other_rates.time_below.pop_back();
    const std::string before = testing::read_text(path);
    EXPECT_NE(append_summary_csv(path, {other_rates}).find("other columns"), std::string::npos);
    EXPECT_EQ(testing::read_text(path), before);

    std::istringstream text(testing::read_text(path));
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(text, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
        if (!line.empty() && line.back() == ',') cells.emplace_back();  // an empty last field
        rows.push_back(cells);
    }
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<metric_entry> list = list_metrics(hand_made().values);
    ASSERT_EQ(rows[0].size(), list.size() + 2);
    EXPECT_EQ(rows[0][0], "file");
    EXPECT_EQ(rows[0][1], "label");
    EXPECT_EQ(rows[0][2], "frames");
    for (std::size_t r = 1; r < rows.size(); ++r) EXPECT_EQ(rows[r].size(), rows[0].size()) << "row " << r;
    EXPECT_EQ(rows[1][0], "hand.csv");
    EXPECT_EQ(rows[1][1], "low");
    EXPECT_EQ(rows[2][0], "steady.csv");
    EXPECT_EQ(rows[1][2], "11");
    const auto p99_column = std::find(rows[0].begin(), rows[0].end(), "frame_time_ms.p99") - rows[0].begin();
    EXPECT_EQ(rows[1][p99_column], "38.2000");
}

TEST(SummaryCsv, ReportsAFileItCannotOpen) {
    const auto folder = testing::fresh_folder("summary_csv_bad");
    const std::string problem = append_summary_csv((folder / "missing" / "runs.csv").string(), {hand_made().values});
    EXPECT_NE(problem.find("runs.csv"), std::string::npos) << problem;
}

}  // namespace
}  // namespace frame_report
