#pragma once
// The metadata file the controller writes beside a capture: "<capture name>.json".

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace frame_report {

// The fields the report uses, from the controller's nested JSON.
struct capture_metadata {
    std::string label;     // capture.label: the tester's name for the run
    std::string exe_name;  // game.exe_name
    std::string pid;       // game.pid, as text
    std::string start;     // capture.start_utc, ISO 8601
    std::string cpu;       // system.cpu
    std::string gpu;       // the names in system.gpus, joined by ", "
    std::string os;        // system.os
    std::string comment;   // capture.comment
    // capture.partial_first_row_dropped: the controller decided the partial
    // first row (and dropped it when there was one); the report drops no other.
    std::optional<bool> partial_first_row_dropped;
    // recorder.poll_period_ms: the controller's probe of the recorder's timer
    // wait on the capturing machine.
    std::optional<double> poll_period_ms;
    // Every field of the file in file order, as dotted keys ("capture.label",
    // "system.gpus.0.name") and their values as text ("n/a" for null).
    std::vector<std::pair<std::string, std::string>> fields;

    std::string start_date() const;  // "2026-12-16" from "2026-12-16T18:20:05.123Z"
    std::string start_time() const;  // "18:20:05"
    std::string game_name() const;   // the label, else the executable's name without ".exe"
};

// The metadata file of a capture: its path with the extension replaced by ".json".
std::string metadata_path_for(const std::string& capture_path);

// nullopt when there is no metadata file; when there is one that cannot be
// read, also nullopt, with the reason in `problem`.
std::optional<capture_metadata> load_capture_metadata(const std::string& capture_path, std::string& problem);

}  // namespace frame_report
