#pragma once
// Captures written in the formats other tools read; report/README.md lists
// the source of every column.

#include <optional>
#include <string>
#include <vector>

#include "frame_report/capture.h"
#include "frame_report/capture_metadata.h"

namespace frame_report {

// The present-capture CSV; `preamble` adds "//Key=Value" lines from the metadata.
std::string present_csv_export(const capture& cap, const std::optional<capture_metadata>& metadata, bool preamble);

// The analyser's JSON session, one run per capture; "Info" from the first
// capture's metadata.
std::string analyser_json_export(const std::vector<const capture*>& captures,
                                 const std::optional<capture_metadata>& metadata);

}  // namespace frame_report
