#pragma once
// What the command-line commands share: loading captures and writing files.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frame_report/frame_report.h"
#include "frame_report/run_set_outputs.h"

namespace frame_report {

constexpr int exit_bad_input = 1;
constexpr int exit_bad_options = 2;

struct loaded {
    capture data;
    metrics values;
    run_info info;  // label from the metadata, else the file name
    std::optional<capture_metadata> metadata;
    std::string metadata_problem;  // a metadata file that is there but was not read
    std::string path;  // the file it came from
    metric_options options;  // what `values` was computed with, the capture's metadata applied
};

// Every capture in each file (an analyser session may hold several), with its
// metrics and metadata; prints warnings; nullopt after printing the error.
// Without `keep_rows` each capture's rows are dropped once its metrics are
// computed, so many runs take little memory. A capture's metadata file among
// the paths (as a glob gives it) stands for its capture: skipped when the
// capture is there too, else replaced by it.
std::optional<std::vector<loaded>> load_all(const std::vector<std::string>& paths, std::ostream& err,
                                            const metric_options& figures = {}, bool keep_rows = true,
                                            const read_options& choice = {});

// The capture a metadata file written by the controller belongs to
// ("capture.file" beside it), or nullopt when the file is not such metadata.
std::optional<std::string> capture_of_metadata_file(const std::string& path);

bool write_file(const std::string& path, const std::string& content, std::ostream& err);

std::vector<metrics> metrics_of(const std::vector<loaded>& captures);
std::vector<run_info> infos_of(const std::vector<loaded>& captures);

}  // namespace frame_report
