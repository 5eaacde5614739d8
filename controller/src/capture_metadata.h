#pragma once
// The .json beside each capture: what it is, where and how it was taken.
// README.md documents every field; `format` changes when a field's meaning does.
#include <string>

#include "capture_merge.h"
#include "poll_probe.h"
#include "system_info.h"

constexpr int capture_metadata_format = 1;

struct capture_metadata {
    std::string csv_file;  // the capture's file name, without folder
    std::string exe_name, exe_path;
    unsigned long pid = 0;
    std::string start_utc;  // ISO 8601
    double duration_s = 0;
    double requested_s = 0;  // 0: until stopped
    double delay_s = 0;
    std::size_t frames = 0;
    double first_clock_s = 0, last_clock_s = 0;
    std::string stopped_by;  // "time", "ctrl_c", "hotkey" or "game_exited"
    merge_figures merge;
    double dump_period_s = 0;  // the last period chosen
    std::size_t dump_intervals = 0;
    double dump_interval_mean_s = 0, dump_interval_max_s = 0;
    std::string controller_version;
    std::string dll_path, dll_modified_utc;
    unsigned long long dll_size = 0;
    system_info system;
    poll_probe_result recorder_probe;  // the recorder's wait between polls, timed before the capture
    std::string label, comment;
    std::string set_name;  // a bench pass's set folder; empty: no set
    int set_run = 0, set_runs = 0;
};

std::string metadata_json(const capture_metadata& m);
