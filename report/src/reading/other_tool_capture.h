#pragma once
// Captures written by other tools, read into the same capture as our own.

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "frame_report/capture.h"

namespace frame_report {

// Reads the rest of a file whose first line is not our header; nullopt when
// that line is not one of the other formats we know.
std::optional<load_result> parse_other_tool_capture(const std::string& first_line, std::istream& in,
                                                    const std::string& source, const read_options& choice);

// Present-capture CSV; `header` is its first line after the BOM and any
// "//Key=Value" lines, which lie `lines_before` lines above it.
load_result parse_present_csv(const std::string& header, std::size_t header_line, std::istream& in,
                              const std::string& source, const read_options& choice);
// The overlay's log begins with "os,cpu,gpu..." or with a format version ("v1").
bool is_overlay_log_start(const std::string& first_line);
// The overlay's log from its first line on.
load_result parse_overlay_csv(const std::string& first_line, std::istream& in, const std::string& source);
// An analyser session; one capture per run, or one failure.
std::vector<load_result> parse_analyser_session(const std::string& text, const std::string& source);

}  // namespace frame_report
