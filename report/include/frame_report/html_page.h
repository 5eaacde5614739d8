#pragma once
// One self-contained HTML page: metadata, capture health, metrics and plots.

#include <string>
#include <vector>

#include "frame_report/capture.h"
#include "frame_report/capture_metadata.h"
#include "frame_report/metrics.h"

namespace frame_report {

// One capture as the page shows it; the pointers must outlive the call.
struct page_capture {
    const capture* data = nullptr;
    const metrics* values = nullptr;
    const capture_metadata* metadata = nullptr;  // nullptr when no metadata file sits beside the capture
    std::string metadata_problem;                // why a metadata file that is there was not read
};

// A section per capture, each with its own plot.
std::string html_report(const std::vector<page_capture>& captures);
// Two captures: each one's metadata, warnings and health, then the metrics
// side by side with their deltas and the overlaid plot.
std::string html_compare(const page_capture& a, const page_capture& b);

}  // namespace frame_report
