#pragma once
// A set folder as `frame_times_ctl bench` writes it: the runs, a metadata file
// beside each, and set.json listing the runs.

#include <string>
#include <vector>

namespace frame_report {

struct set_folder_runs {
    std::vector<std::string> files;     // the runs' paths, in the set's order
    std::vector<std::string> problems;  // one line per run that set.json lists but the folder lacks
    std::vector<std::string> warnings;  // a set.json that was not read (the .csv files are taken instead)
};

bool is_folder(const std::string& path);

// The runs set.json lists ("runs": [{"file": ...}] or file names), in its
// order; without set.json, every .csv file in the folder by name. The
// metadata .json files are never taken for captures.
set_folder_runs runs_in_set_folder(const std::string& folder);

}  // namespace frame_report
