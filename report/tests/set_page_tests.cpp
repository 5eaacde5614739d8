#include <gtest/gtest.h>

#include <cmath>

#include <pugixml.hpp>

#include "frame_report/frame_report.h"
#include "frame_report/set_page.h"
#include "test_support.h"

namespace frame_report {
namespace {

// Set pages parsed as XML: each run's points sit where its figures say, each
// set's interval spans its mean, every run has a curve, and texts from files
// stay text.
class SetPage : public ::testing::Test {
protected:
    // A run of 300 frames around frame_ms with a few slow ones.
    void add_run(std::vector<capture>& captures, double frame_ms) {
        std::vector<double> intervals;
        for (int i = 0; i < 300; ++i) intervals.push_back(frame_ms + (i % 7) * 0.2 + (i % 97 == 0 ? 20 : 0));
        captures.push_back(testing::capture_from_intervals(intervals));
    }
    std::vector<page_run> runs_of(const std::vector<capture>& captures, std::vector<metrics>& values,
                                  const std::string& label) {
        values.clear();
        for (const capture& c : captures) values.push_back(compute_metrics(c));
        std::vector<page_run> runs;
        for (std::size_t r = 0; r < captures.size(); ++r)
            runs.push_back({&captures[r], &values[r], {label + std::to_string(r + 1), "/x/run.csv", {"torn <rows>"}}});
        return runs;
    }
    void parse(const std::string& page) {
        text = page;
        const pugi::xml_parse_result result = document.load_string(text.c_str());
        ASSERT_TRUE(result) << result.description() << " at " << text.substr(result.offset, 80);
    }
    std::size_t count(const char* xpath) const { return document.select_nodes(xpath).size(); }

    std::string text;
    pugi::xml_document document;
};

TEST_F(SetPage, RunsPageShowsEachRunAndTheSetsInterval) {
    std::vector<capture> captures;
    for (double ms : {16.0, 16.4, 15.8}) add_run(captures, ms);
    std::vector<metrics> values;
    const std::vector<page_run> runs = runs_of(captures, values, "<script>alert(1)</script>");
    const std::vector<metric_spread> spreads = summarise_runs(values, 3);
    parse(html_runs(runs, spreads, 3));

    EXPECT_EQ(count("//script"), 0u);
    EXPECT_EQ(count("//table[@class='runs']/tbody/tr"), 3u);
    EXPECT_EQ(document.select_node("//table[@class='runs']/tbody/tr[1]/td[2]").node().text().get(),
              std::string("<script>alert(1)</script>1"));
    EXPECT_EQ(count("//ul[contains(@class, 'load-warnings')]/li"), 3u);
    EXPECT_EQ(count("//table[@class='health']/tbody/tr"), 3u);
    EXPECT_EQ(count("//table[@class='metrics']/tbody/tr"), spreads.size());

    // Average FPS: one point per run at its value, the mean inside the interval.
    const pugi::xpath_node_set points = document.select_nodes("//g[@id='average-fps']//circle[@class='run-point']");
    ASSERT_EQ(points.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_NEAR(points[r].node().attribute("data-value").as_double(), values[r].average_fps, 1e-5);
    const pugi::xml_node ci = document.select_node("//g[@id='average-fps']//rect[@class='ci']").node();
    const pugi::xml_node mean = document.select_node("//g[@id='average-fps']//line[@class='mean']").node();
    ASSERT_TRUE(ci && mean);
    EXPECT_LT(ci.attribute("data-low").as_double(), mean.attribute("data-value").as_double());
    EXPECT_GT(ci.attribute("data-high").as_double(), mean.attribute("data-value").as_double());
    // The mean line is drawn inside the band.
    const double x = mean.attribute("x1").as_double(), left = ci.attribute("x").as_double();
    EXPECT_GT(x, left);
    EXPECT_LT(x, left + ci.attribute("width").as_double());
    EXPECT_EQ(count("//g[@id='low-1pct']//circle[@class='run-point']"), 3u);
    EXPECT_EQ(count("//g[@id='percentiles']//polyline[@class='run-curve']"), 3u);
}

TEST_F(SetPage, ComparePageHasTheVerdictsAndAColourPerSet) {
    std::vector<capture> a_captures, b_captures;
    for (double ms : {16.0, 16.2, 15.9}) add_run(a_captures, ms);
    for (double ms : {20.0, 20.3}) add_run(b_captures, ms);
    std::vector<metrics> a_values, b_values;
    const std::vector<page_run> a = runs_of(a_captures, a_values, "a");
    const std::vector<page_run> b = runs_of(b_captures, b_values, "b");
    const std::vector<metric_difference> differences = compare_run_sets(a_values, b_values);
    parse(html_set_compare(a, b, differences));

    const pugi::xml_node fps_row =
        document.select_node("//section[@class='verdicts']//tr[starts-with(td[1], 'Average FPS')]").node();
    ASSERT_TRUE(fps_row);
    EXPECT_EQ(std::string(fps_row.last_child().text().get()), "B lower");
    EXPECT_EQ(count("//table[@class='health']/tbody/tr"), 5u);
    EXPECT_EQ(count("//g[@id='average-fps']/g[@class='set']"), 2u);
    const pugi::xpath_node_set curves = document.select_nodes("//polyline[@class='run-curve']");
    ASSERT_EQ(curves.size(), 5u);
    EXPECT_STREQ(curves[0].node().attribute("stroke").value(), curves[2].node().attribute("stroke").value());
    EXPECT_STRNE(curves[0].node().attribute("stroke").value(), curves[3].node().attribute("stroke").value());
}

}  // namespace
}  // namespace frame_report
