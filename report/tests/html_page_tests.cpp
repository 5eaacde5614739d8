#include <gtest/gtest.h>

#include <sstream>

#include <pugixml.hpp>

#include "frame_report/frame_report.h"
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
    meta.fields = {{"capture.label", hostile}, {"system.gpus.0.name", "<img src=x onerror=alert(1)>"}};
    parse(html_report({{&cap, &hand_values, &meta, ""}}));

    EXPECT_TRUE(document.select_nodes("//script | //img | //b").empty());
    EXPECT_EQ(texts("/html/head/title"), std::vector<std::string>{"<b>&\"'.csv"});  // the name, not the path
    EXPECT_EQ(texts("//table[@class='metadata']/tbody/tr/td[2]"),
              (std::vector<std::string>{hostile, "<img src=x onerror=alert(1)>"}));
    EXPECT_EQ(texts("//table[@class='metadata']/tbody/tr/td[1]"), (std::vector<std::string>{"label", "gpus.0.name"}));
}

TEST_F(HtmlPage, MetadataShownWhenThereElseOneLine) {
    capture_metadata meta;
    meta.fields = {{"format", "1"}, {"capture.label", "ultra"}, {"capture.comment", "run 2"}, {"system.os", "W"}};
    parse(html_report({{&hand, &hand_values, &meta, ""}}));
    EXPECT_EQ(texts("//section[@class='metadata']//h4"), (std::vector<std::string>{"file", "capture", "system"}));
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
        EXPECT_EQ(texts("//section[@class='metadata']/p[@class='no-metadata']"), std::vector<std::string>{c.line});
        EXPECT_TRUE(document.select_nodes("//table[@class='metadata']").empty());
    }
}

TEST_F(HtmlPage, OneCaptureHasHealthWarningsTableAndInlinePlot) {
    parse(html_report({hand_page()}));
    EXPECT_EQ(texts("//section[@class='capture']/section/h2"),
              (std::vector<std::string>{"Metadata", "Warnings", "Capture health", "Metrics", "Plots"}));

    // The warnings of the load (the torn row) and of the health figures, as the text output words them.
    const std::vector<std::string> load = texts("//section[@class='load-warnings']//li");
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(load[0], "warning: " + hand.warnings[0]);
    std::vector<std::string> health_warnings;
    for (const std::string& w : hand_values.health.warnings) health_warnings.push_back("warning: " + w);
    ASSERT_FALSE(health_warnings.empty());
    EXPECT_EQ(texts("//section[@class='health']//li"), health_warnings);
    const std::string health_text = health_section(hand_values);
    for (const std::string& cell : texts("//table[@class='health']//td"))
        EXPECT_NE(health_text.find(cell), std::string::npos) << cell;

    const pugi::xpath_node p99 = document.select_node("//table[@class='metrics']//tr[td[1]='Frame time P99']");
    ASSERT_TRUE(p99);
    EXPECT_STREQ(p99.node().child("td").next_sibling().text().get(), "38.20");  // 20 + 0.91 x (40 - 20)

    const pugi::xml_node svg = document.select_node("//figure[@class='plot']/svg").node();
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg.select_nodes("g[@class='panel']").size(), 3u);
    EXPECT_FALSE(svg.select_nodes(".//polyline").empty());
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    // Self-contained: nothing fetched from anywhere.
    for (const char* reference : {"src=", "href=", "url(", "@import", "<link", "<script"})
        EXPECT_EQ(text.find(reference), std::string::npos) << reference;
}

TEST_F(HtmlPage, SeveralCapturesOneSectionAndPlotEach) {
    capture other = testing::capture_from_intervals(std::vector<double>(30, 20.0));
    other.source = "other.csv";
    const metrics other_values = compute_metrics(other);
    parse(html_report({hand_page(), {&other, &other_values, nullptr, ""}}));
    EXPECT_EQ(texts("/html/head/title"), std::vector<std::string>{"hand.csv, other.csv"});
    EXPECT_EQ(texts("//section[@class='capture']/h2"), (std::vector<std::string>{"hand.csv", "other.csv"}));
    EXPECT_EQ(document.select_nodes("//section[@class='capture']//figure/svg").size(), 2u);
}

TEST_F(HtmlPage, CompareShowsBothSidesDeltasAndOnePlot) {
    capture other = testing::capture_from_intervals(std::vector<double>(30, 20.0));
    other.source = "dir/other.csv";
    const metrics other_values = compute_metrics(other);
    capture_metadata meta;
    meta.fields = {{"capture.label", "B side"}};
    parse(html_compare(hand_page(), {&other, &other_values, &meta, ""}));

    EXPECT_EQ(texts("/html/head/title"), std::vector<std::string>{"hand.csv vs other.csv"});
    EXPECT_EQ(texts("//section[@class='capture']/h2"), (std::vector<std::string>{"A: hand.csv", "B: other.csv"}));
    EXPECT_EQ(document.select_nodes("//section[@class='capture']//table[@class='health']").size(), 2u);
    EXPECT_EQ(texts("//section[@id='capture-a']//p[@class='no-metadata']").size(), 1u);
    EXPECT_EQ(texts("//section[@id='capture-b']//table[@class='metadata']//td[2]"), std::vector<std::string>{"B side"});
    EXPECT_EQ(texts("//table[@class='metrics']/thead/tr/th"),
              (std::vector<std::string>{"Metric", "A", "B", "Delta", "Delta %", "Unit"}));
    const pugi::xpath_node fps = document.select_node("//table[@class='metrics']//tr[td[1]='Frame time mean']");
    ASSERT_TRUE(fps);
    EXPECT_STREQ(fps.node().select_node("td[4]").node().text().get(), "6.00");  // 20 - 14
    const pugi::xml_node svg = document.select_node("//figure[@class='plot']/svg").node();
    ASSERT_TRUE(svg);
    EXPECT_EQ(document.select_nodes("//svg").size(), 1u);
}

}  // namespace
}  // namespace frame_report
