#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "gate_tests.h"
#include "test_support.h"

namespace frame_report {
namespace {

using namespace gate_testing;

// The JUnit file as a pipeline's dashboard reads it: one suite, a case per gated
// metric, a failure per regression and skipped per inconclusive metric.
TEST(GateJunit, OneSuiteWithACasePerMetric) {
    const auto folder = testing::fresh_folder("GateJunit");
    const auto baseline = write_set(folder, "base", {16.00, 16.04, 15.96});
    const auto slower = write_set(folder, "slower", {16.84, 16.88, 16.80});  // about 5 % slower
    const auto noisy = write_set(folder, "noisy", {14.5, 16.3, 18.2});
    const std::string junit = (folder / "gate.xml").string(), markdown = (folder / "gate.md").string();

    cli_result r = gate(baseline, slower,
                        {"--max-regression", "fps.average=3,frame_time_ms.p99=10", "--junit", junit, "--markdown", markdown});
    ASSERT_EQ(r.code, 3) << r.err;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(junit.c_str())) << testing::read_text(junit);
    const pugi::xml_node suite = doc.select_node("/testsuites/testsuite").node();
    ASSERT_TRUE(suite);
    EXPECT_EQ(doc.select_nodes("//testsuite").size(), 1u);
    EXPECT_EQ(suite.attribute("tests").as_int(), 2);
    EXPECT_EQ(suite.attribute("failures").as_int(), 1);
    EXPECT_EQ(suite.attribute("skipped").as_int(), 0);
    const pugi::xml_node failure = suite.select_node("testcase[@name='fps.average']/failure").node();
    ASSERT_TRUE(failure);
    const std::string message = failure.attribute("message").value();
    EXPECT_NE(message.find("change -4."), std::string::npos) << message;
    EXPECT_NE(message.find("worst allowed -3.00 %"), std::string::npos) << message;
    // P99 rose about 5 %, within the 10 % allowed: a passing case, neither failure nor skipped.
    const pugi::xml_node p99 = suite.select_node("testcase[@name='frame_time_ms.p99']").node();
    ASSERT_TRUE(p99);
    EXPECT_FALSE(p99.child("failure") || p99.child("skipped"));

    const std::string table = testing::read_text(markdown);
    EXPECT_NE(table.find("| Metric |"), std::string::npos) << table;
    EXPECT_NE(table.find("`fps.average`"), std::string::npos) << table;
    EXPECT_NE(table.find("**regressed**"), std::string::npos) << table;

    r = gate(baseline, noisy, {"--junit", junit});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(doc.load_file(junit.c_str()));
    EXPECT_EQ(doc.select_nodes("//testcase").size(), 3u);
    EXPECT_EQ(doc.select_nodes("//testcase/skipped").size(), 3u);
    EXPECT_EQ(doc.select_nodes("//failure").size(), 0u);
}

}  // namespace
}  // namespace frame_report
