#include <cinttypes>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "frame_report/exports.h"

namespace frame_report {

namespace {

using json = nlohmann::ordered_json;

// Rounded as the CSV export prints them, so both formats carry the same values.
double rounded(double value, double scale) { return std::round(value * scale) / scale; }

// 64-bit FNV-1a of the text, as 16 hex digits: identifies the content.
std::string content_hash(const std::string& text) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016" PRIx64, hash);
    return buffer;
}

json run_json(const capture& cap) {
    json times = json::array(), intervals = json::array(), zeros = json::array(), dropped = json::array();
    const double first_clock = cap.rows.empty() ? 0.0 : cap.rows.front().clock_s;
    // Every entry is a frame with its interval: rows without one have no place.
    for (const frame_row& row : cap.rows) {
        if (!row.has_interval) continue;
        times.push_back(rounded(row.clock_s - first_clock, 1e6));
        intervals.push_back(rounded(row.frame_ms, 1e3));
        zeros.push_back(0.0);
        dropped.push_back(false);
    }
    json data = {{"TimeInSeconds", times},
                 {"MsBetweenPresents", intervals},
                 {"MsBetweenDisplayChange", intervals},
                 {"MsInPresentAPI", zeros},
                 {"MsUntilRenderComplete", zeros},
                 {"MsUntilDisplayed", zeros},
                 {"Dropped", dropped}};
    return {{"Hash", content_hash(data.dump())}, {"PresentMonRuntime", "frame_times"}, {"CaptureData", data}};
}

}  // namespace

std::string analyser_json_export(const std::vector<const capture*>& captures,
                                 const std::optional<capture_metadata>& metadata) {
    const capture_metadata m = metadata.value_or(capture_metadata{});
    const json info = {{"GameName", m.game_name()}, {"ProcessName", m.exe_name},  {"CreationDate", m.start_date()},
                       {"CreationTime", m.start_time()}, {"Processor", m.cpu}, {"GPU", m.gpu},
                       {"OS", m.os},                {"Comment", m.comment}};
    json runs = json::array();
    std::string run_hashes;
    for (const capture* cap : captures) {
        runs.push_back(run_json(*cap));
        run_hashes += runs.back().at("Hash").get<std::string>();
    }
    const json session = {{"Hash", content_hash(run_hashes)}, {"Info", info}, {"Runs", runs}};
    return session.dump(2) + "\n";
}

}  // namespace frame_report
