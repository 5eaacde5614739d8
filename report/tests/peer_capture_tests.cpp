// Every capture that other tools wrote, as their repositories keep them
// (../shared/peer_captures beside the clone): each is read, and its frame
// count and average FPS equal figures worked out here, apart from the reader,
// from the same column of the same rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "frame_report/frame_report.h"
#include "test_support.h"

namespace frame_report {
namespace {

namespace fs = std::filesystem;

fs::path peer_folder() { return fs::u8path(FRAME_REPORT_PEER_CAPTURES); }

#define SKIP_WITHOUT_PEER_CAPTURES()                                                                       \
    if (!fs::is_directory(peer_folder()))                                                                  \
    GTEST_SKIP() << "no peer captures at " << peer_folder().string()                                       \
                 << " (a copy of shared/ beside the clone holds them; configure with "                     \
                    "-DFRAME_REPORT_PEER_CAPTURES=FOLDER to point elsewhere)"

struct peer_file {
    const char* path;             // under the folder
    std::size_t header_line;      // 1-based line of the column header
    const char* interval_column;  // the frame time the figures come from
    bool sampled;                 // rows are samples, not frames
    std::size_t rows;             // rows of the capture read, as SOURCES.md counts them; 0: several swap chains
};

const peer_file peer_files[] = {
    {"capframex/CapFrameX__CapFrameXFileWithHeader.csv", 18, "MsBetweenPresents", false, 7285},
    {"mangohud/DiegoVillalobosFlores_Benchmarks__mangohud.csv", 7, "frametime", true, 3694},
    {"ocat/CapFrameX__OCAT-MetroExodus.exe-2019-02-20T101522.csv", 1, "MsBetweenPresents", false, 2502},
    {"presentmon_2x_default/PresentMon__Gold_test_case_0.csv", 1, "MsBetweenPresents", false, 0},
    {"presentmon_v1/CapFrameX__PresentMonTestOutputFilename.csv", 1, "MsBetweenPresents", false, 1171},
    {"presentmon_v1/CarHol_PresentMonAnalysis__csgo.csv", 1, "MsBetweenPresents", false, 4265},
    {"presentmon_v1/PresentMonLauncher__DOOMx64vk8-17-31-27.csv", 1, "MsBetweenPresents", false, 5829},
    {"presentmon_v1/PresentMon__Gold_test_case_0__pm1x_8f2bdec.csv", 1, "msBetweenPresents", false, 0},
    {"presentmon_v1/PresentMon__Gold_test_case_0_v1.csv", 1, "msBetweenPresents", false, 0},
    {"presentmon_v1/PresentMon__Gold_test_case_1_v1.csv", 1, "msBetweenPresents", false, 0},
    {"presentmon_v1/PresentMon__Gold_test_case_3__pm1x_8f2bdec.csv", 1, "msBetweenPresents", false, 0},
    {"presentmon_v1/PresentMon__Gold_trivflip__pm1x_5692ceb.csv", 1, "MsBetweenPresents", false, 0},
    {"presentmon_v2/PresentMon__Gold_test_case_0_v2.csv", 1, "FrameTime", false, 0},
    {"presentmon_v2/PresentMon__Gold_test_case_1_v2.csv", 1, "FrameTime", false, 0},
    {"presentmon_v2/PresentMon__Gold_test_case_4__pm20_5e89dfb.csv", 1, "FrameTime", false, 0},
};

// A deliberately plain CSV split, apart from the reader's: quotes group commas.
std::vector<std::string> cells_of(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            cells.emplace_back();
        else
            cells.back() += c;
    }
    return cells;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct expected_figures {
    std::size_t frames = 0;
    double average_fps = 0;
};

// The rows of the most frequent (Application, SwapChainAddress) pair, their
// count and 1000 * intervals / sum of the interval column's values.
expected_figures figures_by_hand(const fs::path& path, const peer_file& f) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    for (std::size_t i = 0; i < f.header_line; ++i) std::getline(in, line);
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    const std::vector<std::string> header = cells_of(line);
    const auto index_of = [&](const std::string& name) -> int {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (lower(header[i]) == lower(name)) return static_cast<int>(i);
        return -1;
    };
    const int interval = index_of(f.interval_column), app = index_of("Application"), chain = index_of("SwapChainAddress");
    std::map<std::string, std::vector<std::string>> by_chain;  // pair -> interval cells
    std::vector<std::string> order;
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r") continue;
        const std::vector<std::string> cells = cells_of(line);
        const std::string key = (app >= 0 ? cells.at(app) : "") + "|" + (chain >= 0 ? cells.at(chain) : "");
        if (by_chain.count(key) == 0) order.push_back(key);
        by_chain[key].push_back(cells.at(interval));
    }
    std::string busiest = order.front();
    for (const std::string& key : order)
        if (by_chain[key].size() > by_chain[busiest].size()) busiest = key;
    expected_figures e;
    double sum = 0;
    std::size_t intervals = 0;
    for (const std::string& cell : by_chain[busiest]) {
        ++e.frames;
        if (cell == "NA") continue;
        sum += std::stod(cell);
        ++intervals;
    }
    e.average_fps = 1000.0 * static_cast<double>(intervals) / sum;
    return e;
}

bool any_warning_has(const capture& cap, const std::string& piece) {
    for (const std::string& w : cap.warnings)
        if (w.find(piece) != std::string::npos) return true;
    return false;
}

TEST(PeerCaptures, EveryFileIsReadWithFiguresFromItsOwnColumn) {
    SKIP_WITHOUT_PEER_CAPTURES();
    for (const peer_file& f : peer_files) {
        const fs::path path = peer_folder() / f.path;
        ASSERT_TRUE(fs::exists(path)) << f.path;
        const load_result r = load_capture(path.string());
        ASSERT_TRUE(r.ok()) << r.error->to_string();
        const metrics m = compute_metrics(r.data);
        const expected_figures e = figures_by_hand(path, f);
        EXPECT_EQ(m.frames, e.frames) << f.path;
        if (f.rows) {
            EXPECT_EQ(m.frames, f.rows) << f.path;
        }
        EXPECT_NEAR(m.average_fps, e.average_fps, 1e-9 * e.average_fps) << f.path;
        EXPECT_EQ(any_warning_has(r.data, "samples, not frames"), f.sampled) << f.path;
        EXPECT_TRUE(m.health.present_based) << f.path;
        // The timeline rises within the swap chain read.
        for (std::size_t i = 1; i < r.data.rows.size(); ++i)
            ASSERT_GE(r.data.rows[i].clock_s, r.data.rows[i - 1].clock_s) << f.path << " line " << r.data.rows[i].line;
    }
    // Every file in the folder is in the table.
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(peer_folder()))
        if (entry.path().extension() == ".csv") ++files;
    EXPECT_EQ(files, std::size(peer_files));
}

// What the files say beyond the intervals: the clock each timeline comes from,
// presents never displayed, and the span of a sampled log.
TEST(PeerCaptures, TimelinesDroppedPresentsAndSampledDuration) {
    SKIP_WITHOUT_PEER_CAPTURES();
    struct Case {
        const char* path;
        const char* timeline;  // the start of capture::timeline
        std::size_t dropped;   // presents never displayed in the rows read
        double duration_s;     // 0: the sum of the intervals
    };
    const Case cases[] = {
        {"presentmon_v1/CarHol_PresentMonAnalysis__csgo.csv", "TimeInSeconds (s)", 2095, 0},
        {"presentmon_v1/PresentMon__Gold_test_case_0_v1.csv", "TimeInSeconds (s)", 0, 0},
        {"presentmon_2x_default/PresentMon__Gold_test_case_0.csv", "TimeInQPC (performance-counter ticks at 10 MHz", 0,
         0},
        {"presentmon_v2/PresentMon__Gold_test_case_4__pm20_5e89dfb.csv", "CPUStartQPC (performance-counter ticks at 10 MHz",
         0, 0},
        {"mangohud/DiegoVillalobosFlores_Benchmarks__mangohud.csv", "elapsed (ns)", 0, 370.114916522 - 0.526598467},
    };
    for (const Case& c : cases) {
        const load_result r = load_capture((peer_folder() / c.path).string());
        ASSERT_TRUE(r.ok()) << r.error->to_string();
        EXPECT_EQ(r.data.timeline.rfind(c.timeline, 0), 0u) << c.path << ": " << r.data.timeline;
        const metrics m = compute_metrics(r.data);
        if (c.dropped) {
            EXPECT_EQ(m.health.dropped_presents, c.dropped) << c.path;
        }
        if (c.duration_s > 0) {
            EXPECT_NEAR(m.duration_s, c.duration_s, 1e-9) << c.path;
        }
    }
}

}  // namespace
}  // namespace frame_report

namespace frame_report {
namespace {

// Walks gold and actual JSON together, as field-by-field output comparisons
// do: text and counts exact, other numbers within a relative 1e-9 (the last
// digits of a double may differ between C libraries). "" when they agree,
// else the path of the first difference.
std::string first_difference(const nlohmann::json& gold, const nlohmann::json& actual, const std::string& path) {
    if (gold.is_number_float() || actual.is_number_float()) {
        if (!gold.is_number() || !actual.is_number()) return path;
        const double g = gold.get<double>(), a = actual.get<double>();
        return std::abs(g - a) <= 1e-9 * std::max(std::abs(g), 1.0) ? "" : path;
    }
    if (gold.type() != actual.type()) return path;
    if (gold.is_object()) {
        if (gold.size() != actual.size()) return path + " (keys)";
        for (auto it = gold.begin(); it != gold.end(); ++it) {
            if (!actual.contains(it.key())) return path + "/" + it.key();
            const std::string d = first_difference(it.value(), actual.at(it.key()), path + "/" + it.key());
            if (!d.empty()) return d;
        }
        return "";
    }
    if (gold.is_array()) {
        if (gold.size() != actual.size()) return path + " (length)";
        for (std::size_t i = 0; i < gold.size(); ++i) {
            const std::string d = first_difference(gold[i], actual[i], path + "/" + std::to_string(i));
            if (!d.empty()) return d;
        }
        return "";
    }
    return gold == actual ? "" : path;
}

// The report's JSON for a few of the files, read under their names within the
// folder, against gold files in tests/gold; on a difference the output is
// written beside the gold file as NAME.actual to look at or adopt.
TEST(PeerCaptures, JsonOutputMatchesGold) {
    SKIP_WITHOUT_PEER_CAPTURES();
    const std::pair<const char*, const char*> files[] = {
        {"ocat/CapFrameX__OCAT-MetroExodus.exe-2019-02-20T101522.csv", "peer_ocat.json"},
        {"presentmon_v1/CarHol_PresentMonAnalysis__csgo.csv", "peer_presentmon_v1_csgo.json"},
        {"presentmon_v2/PresentMon__Gold_test_case_1_v2.csv", "peer_presentmon_v2_test_case_1.json"},
        {"mangohud/DiegoVillalobosFlores_Benchmarks__mangohud.csv", "peer_overlay_sampled.json"},
    };
    for (const auto& [file, gold_name] : files) {
        std::ifstream in(peer_folder() / file, std::ios::binary);
        const load_result r = parse_capture(in, file);
        ASSERT_TRUE(r.ok()) << r.error->to_string();
        const std::string actual = metrics_json(compute_metrics(r.data), r.data.warnings);
        const std::string gold_path = std::string("gold/") + gold_name;
        const nlohmann::json gold = nlohmann::json::parse(testing::read_text(gold_path), nullptr, false);
        const std::string difference = first_difference(gold, nlohmann::json::parse(actual), "$");
        if (!difference.empty()) testing::write_text(gold_path + ".actual", actual);
        EXPECT_TRUE(difference.empty()) << gold_path << " differs at " << difference << "; see " << gold_path
                                        << ".actual";
    }
}

}  // namespace
}  // namespace frame_report
