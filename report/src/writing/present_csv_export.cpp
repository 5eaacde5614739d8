#include <cmath>
#include <utility>

#include "frame_report/exports.h"
#include "number_format.h"

namespace frame_report {

namespace {

// The columns analysers import, then the engine's own times.
const char* const present_csv_header =
    "Application,ProcessID,SwapChainAddress,Runtime,SyncInterval,PresentFlags,AllowsTearing,PresentMode,Dropped,"
    "TimeInSeconds,MsBetweenPresents,MsBetweenDisplayChange,MsInPresentAPI,MsUntilRenderComplete,MsUntilDisplayed,"
    "MsGameThread,MsRenderThread,MsGPU";

std::string quoted_if_needed(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Preamble values end at the line end; a value with one keeps only its first line.
std::string one_line(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

std::string ms(double value) { return fixed(value, 3); }

}  // namespace

std::string present_csv_export(const capture& cap, const std::optional<capture_metadata>& metadata, bool preamble) {
    std::string text;
    if (preamble && metadata) {
        const std::pair<const char*, std::string> lines[] = {
            {"GameName", metadata->game_name()},   {"ProcessName", metadata->exe_name},
            {"CreationDate", metadata->start_date()}, {"CreationTime", metadata->start_time()},
            {"Processor", metadata->cpu},          {"GPU", metadata->gpu},
            {"OS", metadata->os},                  {"Comment", metadata->comment}};
        for (const auto& [key, value] : lines)
            if (!value.empty()) text += std::string("//") + key + "=" + one_line(value) + "\n";
    }
    text += std::string(present_csv_header) + "\n";

    const std::string application =
        quoted_if_needed(metadata && !metadata->exe_name.empty() ? metadata->exe_name : "unknown");
    const std::string process_id = metadata && !metadata->pid.empty() ? quoted_if_needed(metadata->pid) : "0";
    const std::string fixed_columns = application + "," + process_id + ",0x0000000000000000,Other,0,0,0,Unknown,0,";
    const bool engine = cap.has_timing[0] && cap.has_timing[2] && cap.has_timing[5];
    const double first_clock = cap.rows.empty() ? 0.0 : cap.rows.front().clock_s;
    for (const frame_row& row : cap.rows) {
        const std::string interval = row.has_interval ? ms(row.frame_ms) : std::string("NA");
        text += fixed_columns + fixed(row.clock_s - first_clock, 6) + "," + interval + "," + interval +
                ",0.000,0.000,0.000,";
        text += engine ? ms(row.game_ms) + "," + ms(row.draw_ms) + "," + ms(row.gpu_ms) : std::string("NA,NA,NA");
        text += "\n";
    }
    return text;
}

}  // namespace frame_report
