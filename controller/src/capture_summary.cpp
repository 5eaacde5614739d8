#include "capture_summary.h"

#include <filesystem>
#include <fstream>

#include "frame_report/frame_report.h"

std::string capture_summary(const std::string& csv_path) {
    // The path is UTF-8; a narrow ifstream would read it in the ANSI code page.
    std::ifstream file(std::filesystem::u8path(csv_path), std::ios::binary);
    frame_report::load_result loaded = file ? frame_report::parse_capture(file, csv_path)
                                                  : frame_report::load_capture(csv_path);  // its own error
    if (!loaded.ok()) return "no summary: " + loaded.error->to_string() + "\n";
    // Read as the report reads it: the metadata written beside the capture gives the probed polling period and
    // whether the first row was already dropped. The summary carries the report's figure warnings.
    frame_report::metric_options options;
    std::string problem;
    if (const auto metadata = frame_report::load_capture_metadata(csv_path, problem))
        frame_report::apply_capture_metadata(*metadata, loaded.data, options);
    return frame_report::short_summary(frame_report::compute_metrics(loaded.data, options));
}
