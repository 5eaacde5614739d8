#pragma once
// One self-contained HTML page that opens on the answer: a headline (the figures a
// tester came for, the limiter, the health in one word), the warnings, the plots,
// every metric in groups with its definition, the metadata folded.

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
    metric_options options{};                    // what `values` was computed with (the plots find the same frames)
};

// A section per capture, each with its own headline and plots.
std::string html_report(const std::vector<page_capture>& captures);
// Two captures: their headlines side by side with the change between them,
// the overlaid plots, then the metrics side by side with their deltas.
std::string html_compare(const page_capture& a, const page_capture& b);

}  // namespace frame_report
