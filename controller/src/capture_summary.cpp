#include "capture_summary.h"

#include "frame_report/frame_report.h"

std::string capture_summary(const std::string& csv_path) {
    const frame_report::load_result loaded = frame_report::load_capture(csv_path);
    if (!loaded.ok()) return "no summary: " + loaded.error->to_string() + "\n";
    const frame_report::metrics m = frame_report::compute_metrics(loaded.data);
    std::string text = frame_report::short_summary(m);
    // What qualifies the figures above, printed with them.
    for (const std::string& warning : m.health.warnings) text += "warning: " + warning + "\n";
    return text;
}
