#include "capture_metadata.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// Figures rounded for reading: a JSON number keeps the double's every digit.
double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

nlohmann::ordered_json text_or_null(const std::string& text) {
    return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
}

}  // namespace

std::string metadata_json(const capture_metadata& m) {
    using json = nlohmann::ordered_json;
    json gpus = json::array();
    for (const gpu_adapter& gpu : m.system.gpus)
        gpus.push_back({{"name", gpu.name}, {"driver_version", text_or_null(gpu.driver_version)}});
    json document = {
        {"format", capture_metadata_format},
        {"game", {{"exe_name", m.exe_name}, {"exe_path", m.exe_path}, {"pid", m.pid}}},
        {"capture",
         {{"file", m.csv_file},
          {"start_utc", m.start_utc},
          {"duration_s", rounded(m.duration_s, 3)},
          {"requested_s", m.requested_s},
          {"delay_s", m.delay_s},
          {"frames", m.frames},
          {"first_clock_s", m.first_clock_s},
          {"last_clock_s", m.last_clock_s},
          {"stopped_by", m.stopped_by},
          {"ended_early", m.stopped_by == "game_exited"},
          {"partial_first_row_dropped", m.merge.partial_first_row_dropped},
          {"label", m.label},
          {"comment", m.comment}}},
        {"merge",
         {{"dumps", m.merge.dumps},
          {"rows_merged", m.merge.rows_merged},
          {"duplicates_dropped", m.merge.duplicates_dropped},
          {"gaps", m.merge.gaps},
          {"gap_s", rounded(m.merge.gap_seconds, 4)},
          {"dump_period_s", rounded(m.dump_period_s, 3)},
          {"dump_interval_mean_s", rounded(m.dump_interval_mean_s, 3)},
          {"dump_interval_max_s", rounded(m.dump_interval_max_s, 3)}}},
        {"versions",
         {{"controller", m.controller_version},
          {"dll_path", m.dll_path},
          {"dll_size", m.dll_size},
          {"dll_modified_utc", m.dll_modified_utc}}},
        {"system",
         {{"os", text_or_null(m.system.os_version)},
          {"wine", text_or_null(m.system.wine_version)},
          {"cpu", text_or_null(m.system.cpu_model)},
          {"logical_processors", m.system.logical_processors},
          {"gpus", gpus}}},
    };
    const poll_period_figures& poll = m.recorder_probe.figures;
    if (poll.waits > 0)
        document["recorder"] = {{"poll_period_ms", rounded(poll.median_ms, 3)},
                                {"poll_period_source", "probe"},
                                {"poll_period_p90_ms", rounded(poll.p90_ms, 3)},
                                {"poll_period_min_ms", rounded(poll.min_ms, 3)},
                                {"poll_period_max_ms", rounded(poll.max_ms, 3)},
                                {"probe_waits", poll.waits},
                                {"poll_wait", m.recorder_probe.wait}};
    // Only the runs of a bench pass belong to a set.
    if (!m.set_name.empty()) document["set"] = {{"name", m.set_name}, {"run", m.set_run}, {"runs", m.set_runs}};
    // Every string is UTF-8 already; should one not be, a replacement character beats losing the file.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
