#include "capture_summary.h"

#include "frame_report/frame_report.h"

std::string capture_summary(const std::string& csv_path) {
    const frame_report::load_result loaded = frame_report::load_capture(csv_path);
    if (!loaded.ok()) return "no summary: " + loaded.error->to_string() + "\n";
    // The summary carries the report's figure warnings.
    return frame_report::short_summary(frame_report::compute_metrics(loaded.data));
}
