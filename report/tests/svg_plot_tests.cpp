#include <gtest/gtest.h>

#include <cmath>
#include <map>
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
    // 10 bins wanted over 10..40 ms: 2 ms wide (the round width nearest 3 ms),
    // the last one holding the 40 ms interval; nothing lies beyond it.
    EXPECT_EQ(bins, 16u);
    EXPECT_FALSE(bars.find_child_by_attribute("rect", "class", "overflow"));
    EXPECT_EQ(largest, 8u);  // the eight 10 ms intervals
    EXPECT_NEAR(p.attribute("data-x-min").as_double(), 10.0, 1e-6);
    EXPECT_NEAR(p.attribute("data-x-max").as_double(), 42.0, 1e-6);
    EXPECT_NEAR(p.attribute("data-y-max").as_double(), 80.0, 1e-6);  // percent of frames
}

TEST_F(SvgPlot, PercentileCurveRisesOverTheSortedIntervals) {
    const capture cap = hand_made();
    parse({&cap});
    const pugi::xml_node p = panel("percentiles");
    ASSERT_TRUE(p);
    const std::vector<xy> points = points_of(series(p, "frame"));
    ASSERT_EQ(points.size(), 10u);
    expect_range(p, 0.0, 1.0, 40.0);  // the axis ends at log10(10): one interval in ten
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
    expect_range(curve, 0.0, std::log10(20.0), 40.0);  // B's 20 intervals reach further into the tail

    std::size_t histogram_sets = 0;
    for (const pugi::xml_node& bars : panel("histogram").children("g")) {
        ++histogram_sets;
        std::size_t total = 0;
        for (const pugi::xml_node& bar : bars.children("rect")) total += bar.attribute("data-count").as_uint();
        EXPECT_EQ(total, histogram_sets == 1 ? 10u : 20u);
    }
    EXPECT_EQ(histogram_sets, 2u);
}

// Bulk spread evenly over 10.0 … 19.9 ms (5000 intervals), three spikes of
// 500, 700 and 900 ms after intervals 1000, 2500 and 4000. P99.9 = 19.9 ms and
// 2 × P99 is larger, so the display limit is 19.9 ms and the spikes lie beyond it.
capture bulk_with_spikes() {
    std::vector<double> intervals;
    for (int i = 0; i < 5000; ++i) {
        if (i == 1000) intervals.push_back(500);
        if (i == 2500) intervals.push_back(700);
        if (i == 4000) intervals.push_back(900);
        intervals.push_back(10.0 + 0.1 * (i % 100));
    }
    // Hitches the game worked on, not frames the recorder missed: the plot draws them as they are.
    capture cap = testing::capture_of_long_frames(intervals);
    cap.source = "spiky.csv";
    return cap;
}

double seconds_at_interval(const capture& cap, double interval_ms) {
    for (const frame_row& row : cap.rows)
        if (row.has_interval && row.frame_ms == interval_ms) return row.clock_s - cap.rows.front().clock_s;
    return -1;
}

TEST_F(SvgPlot, SpikesAboveTheCapAreClippedAndMarked) {
    const capture cap = bulk_with_spikes();
    parse({&cap});
    const pugi::xml_node p = panel("frame-time");
    // 1.2 × 19.9 = 23.88, rounded up to the scale's step of 5.
    EXPECT_NEAR(p.attribute("data-y-max").as_double(), 25.0, 1e-6);
    const area a = area_of(p);
    const double seconds = p.attribute("data-x-max").as_double();
    auto x_of = [&](double s) { return a.left + s / seconds * (a.right - a.left); };

    // One mark per spike, above the top edge at the spike's time.
    std::map<double, double> marks;  // value -> apex x
    for (const pugi::xml_node& mark : p.children("polygon")) {
        ASSERT_STREQ(mark.attribute("class").as_string(), "clip-mark");
        const std::vector<xy> corners = points_of(mark);
        ASSERT_EQ(corners.size(), 3u);
        EXPECT_LT(corners[1].y, a.top);
        marks[mark.attribute("data-value").as_double()] = corners[1].x;
    }
    ASSERT_EQ(marks.size(), 3u);
    for (double spike : {500.0, 700.0, 900.0}) {
        ASSERT_EQ(marks.count(spike), 1u) << spike;
        EXPECT_NEAR(marks[spike], x_of(seconds_at_interval(cap, spike)), 0.6) << spike;
    }
    // The line itself reaches the top edge there: every spike stays visible.
    const std::vector<xy> line = points_of(series(p, "frame"));
    for (const auto& [spike, x] : marks)
        EXPECT_TRUE(std::any_of(line.begin(), line.end(), [&, x = x](const xy& pt) {
            return std::abs(pt.x - x) < 1.0 && std::abs(pt.y - a.top) < 0.01;
        })) << spike;

    const pugi::xml_node note = p.find_child_by_attribute("text", "class", "clip-note");
    EXPECT_EQ(note.attribute("data-clipped").as_int(), 3);
    EXPECT_NEAR(note.attribute("data-largest").as_double(), 900.0, 1e-9);
    const std::string text = note.child_value();
    EXPECT_NE(text.find("3 spikes above 25 ms clipped"), std::string::npos) << text;
    EXPECT_NE(text.find("largest 900.00 ms"), std::string::npos) << text;

    // The percentile curve keeps the same cap; its tail ends at the top right.
    const pugi::xml_node curve = panel("percentiles");
    EXPECT_NEAR(curve.attribute("data-y-max").as_double(), 25.0, 1e-6);
    EXPECT_EQ(curve.find_child_by_attribute("text", "class", "clip-note").attribute("data-clipped").as_int(), 3);
    const std::vector<xy> tail = points_of(series(curve, "frame"));
    EXPECT_NEAR(tail.back().x, area_of(curve).right, 0.01);
    EXPECT_NEAR(tail.back().y, area_of(curve).top, 0.01);
}

TEST_F(SvgPlot, NothingIsClippedWhenTheLargestIsNearTheTail) {
    // 40 ms against a P99.9 of 39.8 ms: the whole range is shown.
    const capture cap = hand_made();
    parse({&cap});
    for (const char* id : {"frame-time", "percentiles"}) {
        EXPECT_NEAR(panel(id).attribute("data-y-max").as_double(), 40.0, 1e-6) << id;
        EXPECT_FALSE(panel(id).child("polygon")) << id;
        EXPECT_FALSE(panel(id).find_child_by_attribute("text", "class", "clip-note")) << id;
    }
}

TEST_F(SvgPlot, HistogramSpreadsTheBulkAndGathersTheTailInAnOverflowBin) {
    const capture cap = bulk_with_spikes();
    parse({&cap});
    const pugi::xml_node p = panel("histogram");
    const pugi::xml_node bars = p.find_child_by_attribute("g", "class", "histogram-bars");
    std::size_t total = 0, filled = 0, fullest = 0;
    for (const pugi::xml_node& bar : bars.children("rect")) {
        const std::size_t count = bar.attribute("data-count").as_uint();
        total += count;
        if (std::string(bar.attribute("class").as_string()) == "overflow") continue;
        filled += count > 0;
        fullest = std::max(fullest, count);
    }
    EXPECT_EQ(total, 5003u);
    // 0.2 ms bins from 10 to 20 ms: every one holds two of the hundred steps.
    EXPECT_EQ(filled, 50u);
    EXPECT_EQ(fullest, 100u);
    EXPECT_NEAR(p.attribute("data-x-min").as_double(), 10.0, 1e-6);
    const pugi::xml_node overflow = bars.find_child_by_attribute("rect", "class", "overflow");
    EXPECT_EQ(overflow.attribute("data-count").as_uint(), 3u);
    EXPECT_NEAR(overflow.attribute("data-from").as_double(), 20.0, 1e-6);
    EXPECT_STREQ(p.find_child_by_attribute("text", "class", "overflow-label").child_value(), "≥ 20 ms");
    // The overflow bar stands right of the round scale, inside the plot area.
    const area a = area_of(p);
    double last_tick = 0;
    for (const pugi::xml_node& t : p.children("text"))
        if (std::string(t.attribute("class").as_string()) == "x-tick") last_tick = t.attribute("x").as_double();
    EXPECT_GT(overflow.attribute("x").as_double(), last_tick + 15);
    EXPECT_LE(overflow.attribute("x").as_double() + overflow.attribute("width").as_double(), a.right);
}

std::vector<std::string> texts_of_class(const pugi::xml_node& in, const char* cls) {
    std::vector<std::string> found;
    for (const pugi::xml_node& t : in.children("text"))
        if (std::string(t.attribute("class").as_string()) == cls) found.push_back(t.child_value());
    return found;
}

TEST_F(SvgPlot, TicksAreRoundAndTheFpsScaleSitsAtEachRatesFrameTime) {
    const capture cap = hand_made();  // 0..0.14 s, 0..40 ms
    parse({&cap});
    const pugi::xml_node p = panel("frame-time");
    EXPECT_EQ(texts_of_class(p, "x-tick"),
              (std::vector<std::string>{"0", "0.02", "0.04", "0.06", "0.08", "0.1", "0.12", "0.14"}));
    std::vector<std::string> y_ticks;
    for (const pugi::xml_node& t : p.children("text"))
        if (std::string(t.attribute("class").as_string()) == "y-tick") y_ticks.push_back(t.child_value());
    EXPECT_EQ(y_ticks, (std::vector<std::string>{"0", "5", "10", "15", "20", "25", "30", "35", "40"}));

    // Common rates first; 144 (6.9 ms) would crowd 120's label (8.3 ms) and 90
    // (11.1 ms) too, 20 fps (50 ms) lies above the range.
    const pugi::xml_node scale = p.find_child_by_attribute("g", "class", "fps-scale");
    ASSERT_TRUE(scale);
    const area a = area_of(p);
    std::vector<int> rates;
    for (const pugi::xml_node& t : scale.children("line")) {
        const double fps = t.attribute("data-fps").as_double();
        rates.push_back(static_cast<int>(fps));
        const double y = a.bottom - (1000.0 / fps) / 40.0 * (a.bottom - a.top);
        EXPECT_NEAR(t.attribute("y1").as_double(), y, 0.01) << fps;
        EXPECT_NEAR(t.attribute("x1").as_double(), a.right, 0.01) << fps;
    }
    EXPECT_EQ(rates, (std::vector<int>{30, 45, 60, 75, 120, 240}));
    EXPECT_STREQ(scale.child("text").child_value(), "FPS");
}

TEST_F(SvgPlot, PercentileAxisGivesEachDecadeOfTheTailTheSameWidth) {
    // Intervals 1, 2 … 10000 ms: the axis ends at log10(10000) = 4 decades.
    std::vector<double> intervals(10000);
    for (std::size_t i = 0; i < intervals.size(); ++i) intervals[i] = static_cast<double>(i + 1);
    const capture cap = testing::capture_from_intervals(intervals);
    parse({&cap});
    const pugi::xml_node p = panel("percentiles");
    EXPECT_NEAR(p.attribute("data-x-max").as_double(), 4.0, 1e-9);
    const area a = area_of(p);
    const double decade = (a.right - a.left) / 4;
    std::map<std::string, double> tick_x;
    for (const pugi::xml_node& t : p.children("text"))
        if (std::string(t.attribute("class").as_string()) == "x-tick") tick_x[t.child_value()] = t.attribute("x").as_double();
    const std::map<std::string, double> expected = {{"0 %", a.left},
                                                    {"50 %", a.left + std::log10(2.0) * decade},
                                                    {"90 %", a.left + decade},
                                                    {"99 %", a.left + 2 * decade},
                                                    {"99.9 %", a.left + 3 * decade},
                                                    {"99.99 %", a.right}};
    ASSERT_EQ(tick_x.size(), expected.size());
    for (const auto& [label, x] : expected) EXPECT_NEAR(tick_x[label], x, 0.01) << label;

    // The curve passes P99 (9900 ms by R-7) at the 99 % tick and P90 at 90 %.
    const std::vector<xy> curve = points_of(series(p, "frame"));
    const double y_max = p.attribute("data-y-max").as_double();
    EXPECT_NEAR(y_max, 10000.0, 1e-6);
    for (const auto& [label, value] : std::map<std::string, double>{{"90 %", 9000.1}, {"99 %", 9900.01}}) {
        const double x = tick_x[label];
        const auto nearest = std::min_element(curve.begin(), curve.end(), [&, x = x](const xy& l, const xy& r) {
            return std::abs(l.x - x) < std::abs(r.x - x);
        });
        EXPECT_NEAR(nearest->x, x, 0.5) << label;
        EXPECT_NEAR(nearest->y, a.bottom - value / y_max * (a.bottom - a.top), 0.5) << label;
    }
}

TEST_F(SvgPlot, MarkerLabelsStayOffTheirLinesAndApart) {
    // Far apart (average 13 ms, P99 38.2 ms) and close (10.0 and 10.5 ms, 10 px apart).
    std::vector<double> close(200, 10.0);
    for (int i = 0; i < 5; ++i) close[40 * i] = 10.5;
    const capture far_cap = hand_made(), close_cap = testing::capture_from_intervals(close);
    for (const capture* cap : {&far_cap, &close_cap}) {
        parse({cap});
        const pugi::xml_node p = panel("frame-time");
        const area a = area_of(p);
        std::map<std::string, double> line_y, label_y;
        for (const pugi::xml_node& line : p.children("line"))
            if (line.attribute("data-marker")) line_y[line.attribute("data-marker").as_string()] = line.attribute("y1").as_double();
        for (const pugi::xml_node& label : p.children("text"))
            if (label.attribute("data-marker")) label_y[label.attribute("data-marker").as_string()] = label.attribute("y").as_double();
        ASSERT_EQ(line_y.size(), 2u);
        ASSERT_EQ(label_y.size(), 2u);
        for (const auto& [name, baseline] : label_y) {
            // 11 px text spans about baseline − 9 … baseline + 2.
            EXPECT_TRUE(line_y[name] < baseline - 10 || line_y[name] > baseline + 2) << name;
            EXPECT_GT(baseline - 10, a.top) << name;
            EXPECT_LT(baseline, a.bottom) << name;
        }
        EXPECT_GE(std::abs(label_y["average"] - label_y["P99"]), 13.0);
    }
}

// A full ring with noise in every series and a spike now and then.
capture full_ring(unsigned seed) {
    std::vector<double> intervals;
    unsigned state = seed;
    auto next = [&] { return (state = state * 1664525u + 1013904223u) / 4294967296.0; };
    for (int i = 0; i < 65535; ++i) intervals.push_back(next() < 0.001 ? 100 + 400 * next() : 5 + 4 * next());
    capture cap = testing::capture_from_intervals(intervals);
    for (frame_row& row : cap.rows) {
        row.game_ms = 1 + 3 * next();
        row.draw_ms = 1 + 3 * next();
        row.gpu_ms = 1 + 3 * next();
    }
    return cap;
}

TEST_F(SvgPlot, AFullRingStaysSmall) {
    const capture a = full_ring(1), b = full_ring(2);
    for (const std::vector<const capture*>& captures :
         {std::vector<const capture*>{&a}, std::vector<const capture*>{&a, &b}}) {
        parse(captures);
        EXPECT_LT(svg_text.size(), 300u * 1024) << captures.size();
        std::size_t lines = 0;
        for (const pugi::xpath_node& found : document.select_nodes("//polyline")) {
            const pugi::xml_node line = found.node();
            ++lines;
            EXPECT_GT(line.attribute("data-points").as_uint(), 65000u);
            // At most the lowest and highest point of each pixel column.
            EXPECT_LE(points_of(line).size(), 2u * 880) << line.attribute("data-series").as_string();
        }
        EXPECT_EQ(lines, captures.size() == 1 ? 5u : 4u);  // every series of both line panels
        EXPECT_LE(document.select_nodes("//polygon").size(), 2u * 880 * captures.size());
        // No attribute carries a list that grows with the rows, except the points drawn.
        for (const pugi::xpath_node& found : document.select_nodes("//*"))
            for (const pugi::xml_attribute& attribute : found.node().attributes()) {
                if (std::string(attribute.name()) != "points") {
                    EXPECT_LT(std::string(attribute.value()).size(), 40u) << attribute.name();
                }
            }
    }
}

TEST_F(SvgPlot, LongFileNamesKeepTheirEndsInTitlesAndLegends) {
    // Shortened to 40 bytes around an ellipsis; both cuts fall inside a
    // two-byte character (ü at bytes 18-19, the tail's first é) and move to
    // the character's edge.
    const std::string name = "abcdefghijklmnopqrü_middle_part_éééééééé_.csv";
    capture a = hand_made();
    a.source = "/captures/" + name;
    parse({&a});
    EXPECT_STREQ(panel("frame-time").child("text").child_value(),
                 "Frame time over the capture: abcdefghijklmnopqr…ééééééé_.csv");
    capture b = hand_made();
    b.source = "b.csv";
    parse({&a, &b});
    const pugi::xml_node p = panel("frame-time");
    EXPECT_TRUE(series(p, ("A: " + name).c_str()));  // data-series keeps the whole name
    EXPECT_TRUE(p.find_child([](const pugi::xml_node& n) {
        return std::string(n.child_value()) == "A: abcdefghijklmnop…ééééééé_.csv";
    }));
}

// Where the recorder missed frames the plot draws the game's frames the
// figures count: a 1.8 s stretch it did not see is a grey band of ordinary
// frames, not one spike, and the markers, bars and curve agree with the figures.
TEST_F(SvgPlot, TheGamesFramesAreDrawnWhereTheRecorderMissedThem) {
    testing::recorder_model held_off;
    held_off.held_off_from_ms = 3000;
    held_off.held_off_to_ms = 4800;
    const std::vector<testing::model_frame> frames(1440, {1000.0 / 144, 4.0});
    const capture cap = testing::record_through_model(frames, held_off);
    const metrics m = compute_metrics(cap);
    ASSERT_GT(m.health.missed_frames, 200u);
    parse({&cap});

    const pugi::xml_node p = panel("frame-time");
    EXPECT_EQ(series(p, "frame").attribute("data-points").as_uint(), m.game_frames);
    EXPECT_LT(p.attribute("data-y-max").as_double(), 20.0);
    EXPECT_FALSE(p.find_child_by_attribute("text", "class", "clip-note"));
    const pugi::xml_node average = p.find_child_by_attribute("line", "data-marker", "average");
    const pugi::xml_node p99 = p.find_child_by_attribute("line", "data-marker", "P99");
    EXPECT_NEAR(average.attribute("data-value").as_double(), m.frame_time_ms.mean, 1e-4);
    EXPECT_NEAR(p99.attribute("data-value").as_double(), m.frame_time_ms.p99, 1e-4);

    const auto hole = std::find_if(cap.rows.begin(), cap.rows.end(), [](const frame_row& r) { return r.frame_ms > 1000; });
    ASSERT_NE(hole, cap.rows.end());
    const pugi::xml_node band = p.find_child_by_attribute("rect", "class", "unseen");
    const double hole_end = hole->clock_s - cap.rows.front().clock_s;
    EXPECT_NEAR(band.attribute("data-to").as_double(), hole_end, 1e-3);
    EXPECT_NEAR(band.attribute("data-from").as_double(), hole_end - hole->frame_ms / 1000, 1e-3);
    const std::string note = p.find_child_by_attribute("text", "class", "unseen-note").child_value();
    EXPECT_NE(note.find("saw nothing for 1.8"), std::string::npos) << note;

    std::size_t binned = 0;
    for (const pugi::xml_node& bar : panel("histogram").find_child_by_attribute("g", "class", "histogram-bars").children("rect"))
        binned += bar.attribute("data-count").as_uint();
    EXPECT_EQ(binned, m.game_frames);
    EXPECT_EQ(series(panel("percentiles"), "frame").attribute("data-points").as_uint(), m.game_frames);
}

// A healthy capture's P99 has the polls' blur taken out: its line is the
// headline's figure, not the curve's 99 %.
TEST_F(SvgPlot, TheP99LineIsTheFiguresOwn) {
    std::vector<testing::model_frame> frames;
    for (int i = 0; i < 2880; ++i) frames.push_back({i % 2 ? 6.0 : 8.0, 4.0});
    const capture cap = testing::record_through_model(frames, {});
    metric_options options;
    options.probed_poll_period_ms = 1.15;
    const metrics m = compute_metrics(cap, options);
    ASSERT_TRUE(m.poll_blur_taken_out);
    ASSERT_GT(std::abs(m.frame_time_ms.p99 - m.without_poll_correction->frame_time_ms.p99), 0.1);
    const std::string svg = svg_plot({&cap}, {options});
    ASSERT_TRUE(document.load_string(svg.c_str()));
    const pugi::xml_node p99 = panel("frame-time").find_child_by_attribute("line", "data-marker", "P99");
    EXPECT_NEAR(p99.attribute("data-value").as_double(), m.frame_time_ms.p99, 1e-4);
}

// The page's pictures are the plot's panels, each drawn from the top of a
// picture of its own that holds all of it.
TEST_F(SvgPlot, FiguresArePanelsOfTheirOwn) {
    capture a = testing::capture_from_intervals({10, 12, 11, 40, 10, 9, 11, 10});
    capture b = testing::capture_from_intervals({20, 21, 19, 20, 22, 20});
    b.source = "b.csv";
    parse({&a, &b});
    const plot_figures figures = svg_plot_figures({&a, &b});
    const std::pair<const char*, const std::string*> pictures[] = {
        {"frame-time", &figures.frame_time}, {"histogram", &figures.histogram}, {"percentiles", &figures.percentiles}};
    for (const auto& [id, picture] : pictures) {
        pugi::xml_document own;
        ASSERT_TRUE(own.load_string(picture->c_str())) << id;
        const pugi::xml_node svg = own.document_element();
        EXPECT_EQ(picture->find("<?xml"), std::string::npos) << id;
        ASSERT_EQ(svg.select_nodes("g[@class='panel']").size(), 1u) << id;
        const pugi::xml_node mine = svg.child("rect").next_sibling("g"), combined = panel(id);
        EXPECT_STREQ(mine.attribute("id").value(), id);
        for (const char* range : {"data-x-min", "data-x-max", "data-y-min", "data-y-max"})
            EXPECT_STREQ(mine.attribute(range).value(), combined.attribute(range).value()) << id << " " << range;
        EXPECT_EQ(mine.select_nodes(".//polyline | .//rect").size(), combined.select_nodes(".//polyline | .//rect").size())
            << id;
        const area drawn = area_of(mine);
        EXPECT_GT(drawn.top, 0);
        EXPECT_LT(drawn.bottom + 52, svg.attribute("height").as_double()) << id;  // the clip note's line fits
    }
    EXPECT_TRUE(svg_plot_figures({}).frame_time.empty());
}

}  // namespace
}  // namespace frame_report
