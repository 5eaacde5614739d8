#include <gtest/gtest.h>

#include <sstream>

#include <pugixml.hpp>

#include "frame_report/frame_report.h"
#include "test_support.h"

namespace frame_report {
namespace {

struct xy {
    double x, y;
};

std::vector<xy> points_of(const pugi::xml_node& polyline) {
    std::vector<xy> points;
    std::istringstream text(polyline.attribute("points").as_string());
    for (std::string pair; text >> pair;) {
        const auto comma = pair.find(',');
        points.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
    }
    return points;
}

struct area {
    double left, top, right, bottom;
};

area area_of(const pugi::xml_node& panel) {
    const pugi::xml_node r = panel.find_child_by_attribute("rect", "class", "plot-area");
    const double x = r.attribute("x").as_double(), y = r.attribute("y").as_double();
    return {x, y, x + r.attribute("width").as_double(), y + r.attribute("height").as_double()};
}

class SvgPlot : public ::testing::Test {
protected:
    void parse(const std::vector<const capture*>& captures) {
        svg_text = svg_plot(captures);
        const pugi::xml_parse_result result = document.load_string(svg_text.c_str());
        ASSERT_TRUE(result) << result.description();
        ASSERT_STREQ(document.document_element().name(), "svg");
    }
    pugi::xml_node panel(const char* id) {
        return document.document_element().find_child_by_attribute("g", "id", id);
    }
    pugi::xml_node series(const pugi::xml_node& in, const char* name) {
        return in.find_child_by_attribute("polyline", "data-series", name);
    }
    // Axis range in data units, then every point inside the plot area with the
    // largest x and y on its edges: the drawn range is exactly the data's range.
    void expect_range(const pugi::xml_node& p, double x_min, double x_max, double y_max) {
        EXPECT_NEAR(p.attribute("data-x-min").as_double(), x_min, 1e-6);
        EXPECT_NEAR(p.attribute("data-x-max").as_double(), x_max, 1e-6);
        EXPECT_NEAR(p.attribute("data-y-min").as_double(), 0.0, 1e-6);
        EXPECT_NEAR(p.attribute("data-y-max").as_double(), y_max, 1e-6);
        const area a = area_of(p);
        double highest_x = -1e9, top_y = 1e9;
        for (const pugi::xml_node& line : p.children("polyline"))
            for (const xy& pt : points_of(line)) {
                EXPECT_GE(pt.x, a.left - 0.01);
                EXPECT_LE(pt.x, a.right + 0.01);
                EXPECT_GE(pt.y, a.top - 0.01);
                EXPECT_LE(pt.y, a.bottom + 0.01);
                highest_x = std::max(highest_x, pt.x);
                top_y = std::min(top_y, pt.y);
            }
        EXPECT_NEAR(highest_x, a.right, 0.01);
        EXPECT_NEAR(top_y, a.top, 0.01);
    }

    std::string svg_text;
    pugi::xml_document document;
};

capture hand_made() {
    std::istringstream in(testing::hand_made_capture_text());
    load_result result = parse_capture(in, "hand.csv");
    EXPECT_TRUE(result.ok());
    return result.data;
}

TEST_F(SvgPlot, FrameTimeLinesMatchTheCapture) {
    const capture cap = hand_made();
    parse({&cap});
    const pugi::xml_node p = panel("frame-time");
    ASSERT_TRUE(p);
    // 10 intervals; game, draw and gpu for all 11 kept rows.
    EXPECT_EQ(points_of(series(p, "frame")).size(), 10u);
    EXPECT_EQ(points_of(series(p, "game")).size(), 11u);
    EXPECT_EQ(points_of(series(p, "draw")).size(), 11u);
    EXPECT_EQ(points_of(series(p, "gpu")).size(), 11u);
    EXPECT_EQ(series(p, "frame").attribute("data-points").as_int(), 10);
    // 0 to 0.14 s after the first frame; the 40 ms interval is the highest value.
    expect_range(p, 0.0, 0.14, 40.0);
    // The frame series starts at the second row, 0.01 s in: 1/14 of the width.
    const area a = area_of(p);
    EXPECT_NEAR(points_of(series(p, "frame")).front().x, a.left + (a.right - a.left) / 14, 0.01);
    EXPECT_NEAR(points_of(series(p, "game")).front().x, a.left, 0.01);
}

TEST_F(SvgPlot, HistogramCountsEveryInterval) {
    const capture cap = hand_made();
    parse({&cap});
    const pugi::xml_node p = panel("histogram");
    ASSERT_TRUE(p);
    const pugi::xml_node bars = p.find_child_by_attribute("g", "class", "histogram-bars");
    std::size_t total = 0, bins = 0, largest = 0;
    for (const pugi::xml_node& bar : bars.children("rect")) {
        ++bins;
        total += bar.attribute("data-count").as_uint();
        largest = std::max<std::size_t>(largest, bar.attribute("data-count").as_uint());
    }
    EXPECT_EQ(total, 10u);
    EXPECT_EQ(bins, 5u);  // ceil(sqrt(10)) = 4, raised to the minimum of 5
    EXPECT_EQ(largest, 8u);  // the eight 10 ms intervals
    EXPECT_NEAR(p.attribute("data-x-min").as_double(), 10.0, 1e-6);
    EXPECT_NEAR(p.attribute("data-x-max").as_double(), 40.0, 1e-6);
    EXPECT_NEAR(p.attribute("data-y-max").as_double(), 80.0, 1e-6);  // percent of frames
}

TEST_F(SvgPlot, PercentileCurveRisesOverTheSortedIntervals) {
    const capture cap = hand_made();
    parse({&cap});
    const pugi::xml_node p = panel("percentiles");
    ASSERT_TRUE(p);
    const std::vector<xy> points = points_of(series(p, "frame"));
    ASSERT_EQ(points.size(), 10u);
    expect_range(p, 0.0, 100.0, 40.0);
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_GT(points[i].x, points[i - 1].x);
        EXPECT_LE(points[i].y, points[i - 1].y);  // larger values sit higher, at smaller y
    }
}

TEST_F(SvgPlot, CompareOverlaysBothCaptures) {
    const capture a = hand_made();
    capture b = testing::capture_from_intervals(std::vector<double>(20, 12.5));  // 0.25 s long
    b.source = "b&<.csv";                                                       // needs escaping
    parse({&a, &b});
    const pugi::xml_node line = panel("frame-time");
    EXPECT_EQ(points_of(series(line, "A: hand.csv")).size(), 10u);
    EXPECT_EQ(points_of(series(line, "B: b&<.csv")).size(), 20u);
    EXPECT_FALSE(series(line, "game"));
    expect_range(line, 0.0, 0.25, 40.0);

    const pugi::xml_node curve = panel("percentiles");
    EXPECT_EQ(points_of(series(curve, "A: hand.csv")).size(), 10u);
    EXPECT_EQ(points_of(series(curve, "B: b&<.csv")).size(), 20u);
    expect_range(curve, 0.0, 100.0, 40.0);

    std::size_t histogram_sets = 0;
    for (const pugi::xml_node& bars : panel("histogram").children("g")) {
        ++histogram_sets;
        std::size_t total = 0;
        for (const pugi::xml_node& bar : bars.children("rect")) total += bar.attribute("data-count").as_uint();
        EXPECT_EQ(total, histogram_sets == 1 ? 10u : 20u);
    }
    EXPECT_EQ(histogram_sets, 2u);
}

}  // namespace
}  // namespace frame_report
