#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include <pugixml.hpp>

#include "frame_report/frame_report.h"
#include "metric_glossary.h"
#include "test_support.h"

namespace frame_report {
namespace {

// The page is written as well-formed markup, so an XML parser sees exactly
// the structure a browser builds; a value that broke out of its element
// would break the parse or add elements.
class HtmlPage : public ::testing::Test {
protected:
    void SetUp() override {
        std::istringstream in(testing::hand_made_capture_text());
        load_result result = parse_capture(in, "/some/folder/hand.csv");
        ASSERT_TRUE(result.ok());
        hand = result.data;
        hand_values = compute_metrics(hand);
    }
    void parse(const std::string& page) {
        text = page;
        const pugi::xml_parse_result result = document.load_string(text.c_str());
        ASSERT_TRUE(result) << result.description() << " at " << text.substr(result.offset, 80);
        ASSERT_STREQ(document.document_element().name(), "html");
    }
    std::vector<std::string> texts(const char* xpath) const {
        std::vector<std::string> found;
        for (const pugi::xpath_node& n : document.select_nodes(xpath)) found.push_back(n.node().text().get());
        return found;
    }
    std::string text_of(const char* xpath) const {
        const pugi::xpath_node node = document.select_node(xpath);
        EXPECT_TRUE(node) << xpath;
        return node ? node.node().text().get() : "";
    }
    page_capture hand_page() const { return {&hand, &hand_values, nullptr, ""}; }

    capture hand;
    metrics hand_values;
    std::string text;
    pugi::xml_document document;
};

TEST_F(HtmlPage, HostileFileNameAndMetadataStayText) {
    const std::string hostile = "</td></tr></table><script>alert('x')</script>&amp; \"q\"";
    capture cap = hand;
    cap.source = "/tmp/<b>&\"'.csv";
    capture_metadata meta;
    meta.label = hostile;
    meta.comment = "<i>comment</i>";
    meta.fields = {{"capture.label", hostile}, {"system.gpus.0.name", "<img src=x onerror=alert(1)>"}};
    parse(html_report({{&cap, &hand_values, &meta, ""}}));

    EXPECT_TRUE(document.select_nodes("//script | //img | //b | //i").empty());
    EXPECT_EQ(texts("/html/head/title"), std::vector<std::string>{"<b>&\"'.csv"});  // the name, not the path
    EXPECT_EQ(texts("//h1/text()"), std::vector<std::string>{"<b>&\"'.csv "});
    EXPECT_EQ(texts("//h1/span[@class='tag']"), std::vector<std::string>{hostile});
    EXPECT_NE(text_of("//p[@class='about']").find("\u201c<i>comment</i>\u201d"), std::string::npos);
    EXPECT_EQ(texts("//table[@class='metadata']/tbody/tr/td[2]"),
              (std::vector<std::string>{hostile, "<img src=x onerror=alert(1)>"}));
    EXPECT_EQ(texts("//table[@class='metadata']/tbody/tr/td[1]"), (std::vector<std::string>{"label", "gpus.0.name"}));
}

TEST_F(HtmlPage, MetadataFoldedAtTheBottomOrOneLineWhyNot) {
    capture_metadata meta;
    meta.fields = {{"format", "1"}, {"capture.label", "ultra"}, {"capture.comment", "run 2"}, {"system.os", "W"}};
    parse(html_report({{&hand, &hand_values, &meta, ""}}));
    const pugi::xml_node folded = document.select_node("//details[@class='metadata']").node();
    ASSERT_TRUE(folded);
    EXPECT_FALSE(folded.attribute("open"));
    EXPECT_STREQ(folded.child("summary").text().get(), "Metadata");
    EXPECT_FALSE(folded.next_sibling());  // the last part of the capture's section
    EXPECT_EQ(texts("//details[@class='metadata']//h4"), (std::vector<std::string>{"file", "capture", "system"}));
    EXPECT_EQ(texts("//table[@class='metadata']/tbody/tr/td[2]"), (std::vector<std::string>{"1", "ultra", "run 2", "W"}));
    EXPECT_TRUE(document.select_nodes("//*[@class='no-metadata']").empty());

    struct Case {
        std::string format, problem, line;
    };
    for (const Case& c : {Case{"frame_record", "", "No metadata file beside this capture (hand.json)."},
                          Case{"frame_record", "hand.json: metadata is not a JSON object; ignored",
                               "Metadata not read: hand.json: metadata is not a JSON object; ignored"},
                          Case{"analyser-json", "", "No metadata file: an analyser session has none beside it."}}) {
        capture cap = hand;
        cap.format = c.format;
        parse(html_report({{&cap, &hand_values, nullptr, c.problem}}));
        EXPECT_EQ(texts("//details[@class='metadata']/p[@class='no-metadata']"), std::vector<std::string>{c.line});
        EXPECT_TRUE(document.select_nodes("//table[@class='metadata']").empty());
    }
}

TEST_F(HtmlPage, OneCaptureReadsAnswerFirst) {
    capture_metadata meta;
    meta.label = "ultra";
    meta.exe_name = "Game.exe";
    meta.start = "2026-12-16T18:20:05.123Z";
    parse(html_report({{&hand, &hand_values, &meta, ""}}));

    // Headline, warnings, plots, the figures, and the metadata folded last.
    std::vector<std::string> parts;
    for (const pugi::xml_node& part : document.select_node("//section[@class='capture']").node().children())
        parts.push_back(std::string(part.name()) + "." + part.attribute("class").value());
    EXPECT_EQ(parts, (std::vector<std::string>{"header.headline", "section.figure-warnings", "section.plots",
                                               "section.metrics", "details.metadata"}));

    EXPECT_EQ(text_of("//header/p[@class='about']"), "Game.exe \u00b7 2026-12-16 18:20:05 UTC \u00b7 11 frames over 0.14 s");
    // The headline's figures, rounded as printed; the P99 and the lows rest on a single interval here.
    std::map<std::string, std::string> shown;
    for (const pugi::xpath_node& v : document.select_nodes("//header//dd/span[@data-key]"))
        shown[v.node().attribute("data-key").value()] = v.node().text().get();
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"fps.average", "71.4"},  // 10 intervals in 140 ms
                                                         {"fps.low_1pct_avg", "25.0"},
                                                         {"fps.low_0_1pct_avg", "25.0"},
                                                         {"frame_time_ms.median", "10.00"},
                                                         {"frame_time_ms.p99", "38.20"}}));  // 20 + 0.91 x (40 - 20)
    EXPECT_EQ(texts("//header//span[@class='rests-on']").size(), 3u);
    const health_verdict verdict = judge_health(hand_values);
    EXPECT_EQ(text_of("//div[starts-with(@class, 'verdict ')]/span[@class='verdict-word']"), health_word(verdict.level));
    EXPECT_EQ(text_of("//span[@class='verdict-reason']"), verdict.reason);
    // The limiter: one bar part per stage that limits any frame, and a key for all four.
    EXPECT_EQ(texts("//ul[@class='limiter-key']/li/span[@class='share']"),
              (std::vector<std::string>{"20.0 %", "0.0 %", "60.0 %", "20.0 %"}));
    EXPECT_EQ(document.select_nodes("//div[@class='limiter-bar']/span").size(), 3u);

    // Another tool's capture without the engine's timings has no limiter to show.
    {
        capture other_tool = hand;
        other_tool.format = "present-csv";
        other_tool.has_timing.fill(false);
        pugi::xml_document page;
        ASSERT_TRUE(page.load_string(html_report({{&other_tool, &hand_values, nullptr, ""}}).c_str()));
        EXPECT_TRUE(page.select_nodes("//div[@class='limiter-bar']").empty());
        EXPECT_STREQ(page.select_node("//div[@class='limiter']/p").node().text().get(),
                     "no engine timings in this capture (present-csv): no limiter");
    }

    // The warnings of the load (the torn row), then those of the health figures.
    std::vector<std::string> warnings = {"warning: " + hand.warnings.at(0)};
    for (const std::string& w : hand_values.health.warnings) warnings.push_back("warning: " + w);
    EXPECT_EQ(texts("//section[@class='figure-warnings']//li"), warnings);

    // The frame time first, then the histogram and the percentile curve, a picture each.
    std::vector<std::string> plots;
    for (const pugi::xpath_node& f : document.select_nodes("//section[@class='plots']/figure"))
        plots.push_back(std::string(f.node().attribute("class").value()) + ":" +
                        f.node().select_node("svg/g[@class='panel']").node().attribute("id").value());
    EXPECT_EQ(plots, (std::vector<std::string>{"plot frame-time:frame-time", "plot histogram:histogram",
                                               "plot percentiles:percentiles"}));
    EXPECT_EQ(document.select_nodes("//figure/svg/g[@class='panel']").size(), 3u);
    EXPECT_FALSE(document.select_nodes("//figure[@class='plot frame-time']//polyline").empty());
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    // Self-contained: nothing fetched from anywhere.
    for (const char* reference : {"src=", "href=", "url(", "@import", "<link", "<script"})
        EXPECT_EQ(text.find(reference), std::string::npos) << reference;
}

TEST_F(HtmlPage, EveryMetricOnceInItsGroupWithDefinitionAndUnit) {
    metric_options options;
    options.below_fps = {60, 75.5};
    const metrics values = compute_metrics(hand, options);
    parse(html_report({{&hand, &values, nullptr, ""}}));

    std::vector<std::string> groups = texts("//section[@class='metric-group']/h3");
    std::vector<std::string> expected_groups = metric_group_titles();
    expected_groups.pop_back();  // no figure falls outside the named groups
    EXPECT_EQ(groups, expected_groups);

    const std::vector<metric_entry> list = list_metrics(values);
    for (const metric_entry& e : list) {
        const std::string at = "//tr[@data-key='" + e.key + "']";
        const pugi::xpath_node_set rows = document.select_nodes(at.c_str());
        ASSERT_EQ(rows.size(), 1u) << e.key;
        const pugi::xml_node row = rows.first().node();
        EXPECT_STREQ(row.parent().parent().parent().child("h3").text().get(), metric_group_of(e.key).c_str()) << e.key;
        // The label opens the glossary's definition; the unit has a column of its own.
        const pugi::xml_node definition = row.select_node("td[1]/details[@class='definition']").node();
        EXPECT_STREQ(definition.child("summary").text().get(), e.label.c_str());
        EXPECT_FALSE(std::string(definition.child("p").text().get()).empty()) << e.key;
        EXPECT_STREQ(row.select_node("td[3]").node().text().get(), e.unit.c_str()) << e.key;
    }
    EXPECT_EQ(document.select_nodes("//table[@class='metrics']/tbody/tr").size(), list.size());
    EXPECT_NE(metric_definition("time_below_fps.fps75_50.pct").find("slower than 75.50 FPS"), std::string::npos);
    EXPECT_NE(metric_definition("components_ms.draw_cp.p99").find("render thread"), std::string::npos);
    EXPECT_EQ(metric_group_of("uncounted.figure"), metric_group_titles().back());
    EXPECT_TRUE(metric_definition("uncounted.figure").empty());
}

TEST_F(HtmlPage, SeveralCapturesAHeadlineAndPlotsEach) {
    capture other = testing::capture_from_intervals(std::vector<double>(30, 20.0));
    other.source = "other.csv";
    const metrics other_values = compute_metrics(other);
    parse(html_report({hand_page(), {&other, &other_values, nullptr, ""}}));
    EXPECT_EQ(texts("/html/head/title"), std::vector<std::string>{"hand.csv, other.csv"});
    EXPECT_EQ(texts("/html/body/h1"), std::vector<std::string>{"hand.csv, other.csv"});
    EXPECT_EQ(texts("//section[@class='capture']/header/h2"), (std::vector<std::string>{"hand.csv", "other.csv"}));
    EXPECT_EQ(document.select_nodes("//section[@class='capture']//figure/svg").size(), 6u);
    EXPECT_EQ(text_of("//section[@id='capture-2']//span[@data-key='fps.average']"), "50.0");
}

TEST_F(HtmlPage, CompareHeadlinesSideBySideWithTheChange) {
    capture a = testing::capture_from_intervals(std::vector<double>(30, 20.0));
    capture b = testing::capture_from_intervals(std::vector<double>(30, 25.0));
    a.source = "dir/a.csv";
    b.source = "b.csv";
    const metrics va = compute_metrics(a), vb = compute_metrics(b);
    capture_metadata meta;
    meta.label = "B side";
    meta.fields = {{"capture.label", "B side"}};
    parse(html_compare({&a, &va, nullptr, ""}, {&b, &vb, &meta, ""}));

    EXPECT_EQ(texts("/html/head/title"), std::vector<std::string>{"a.csv vs b.csv"});
    EXPECT_EQ(texts("//h1"), std::vector<std::string>{"a.csv vs b.csv"});
    EXPECT_EQ(texts("//table[@class='headline-compare']/thead/tr/th[@class='side']/div[@class='capture-name']/text()"),
              (std::vector<std::string>{"A: a.csv", "B: b.csv "}));
    EXPECT_EQ(texts("//th[@id='headline-b']//span[@class='tag']"), std::vector<std::string>{"B side"});
    // Label, A, the change from A to B, B; a true minus sign.
    std::vector<std::vector<std::string>> rows;
    for (const pugi::xpath_node& tr : document.select_nodes("//table[@class='headline-compare']/tbody/tr[td/span[@data-key]]"))
        rows.push_back({tr.node().child("th").text().get(),
                        tr.node().select_node("td[@data-side='a']/span[@class='value']").node().text().get(),
                        tr.node().select_node("td[@class='change']").node().text().get(),
                        tr.node().select_node("td[@data-side='b']/span[@class='value']").node().text().get()});
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"Average FPS", "50.0", "\u221210.0 fps (\u221220.0 %)", "40.0"},
                        {"1 % low", "50.0", "\u221210.0 fps (\u221220.0 %)", "40.0"},
                        {"0.1 % low", "50.0", "\u221210.0 fps (\u221220.0 %)", "40.0"},
                        {"Median frame time", "20.00", "+5.00 ms (+25.0 %)", "25.00"},
                        {"P99 frame time", "20.00", "+5.00 ms (+25.0 %)", "25.00"}}));
    EXPECT_EQ(document.select_nodes("//table[@class='headline-compare']//div[@class='limiter']").size(), 2u);
    EXPECT_EQ(document.select_nodes("//table[@class='headline-compare']//span[@class='verdict-word']").size(), 2u);

    // The figures A against B, in groups; one plot of each kind overlaying both.
    EXPECT_EQ(texts("(//table[@class='metrics'])[1]/thead/tr/th"),
              (std::vector<std::string>{"Metric", "A", "B", "Delta", "Delta %", "Unit"}));
    EXPECT_EQ(texts("//tr[@data-key='frame_time_ms.mean']/td[4]"), std::vector<std::string>{"5.00"});
    EXPECT_EQ(document.select_nodes("//figure/svg").size(), 3u);
    EXPECT_EQ(texts("//details[@class='metadata']//section[@id='metadata-a']/p[@class='no-metadata']").size(), 1u);
    EXPECT_EQ(texts("//details[@class='metadata']//section[@id='metadata-b']//table[@class='metadata']//td[2]"),
              std::vector<std::string>{"B side"});

    parse(html_compare({&a, &va, nullptr, ""}, {&a, &va, nullptr, ""}));  // no change: no sign
    EXPECT_EQ(text_of("//table[@class='headline-compare']/tbody/tr[1]/td[@class='change']"), "0.0 fps (0.0 %)");
}

}  // namespace
}  // namespace frame_report
