#pragma once
// Everything a caller needs: load a capture, compute metrics, render them.

#include <string>
#include <vector>

#include "frame_report/capture.h"
#include "frame_report/capture_metadata.h"
#include "frame_report/exports.h"
#include "frame_report/file_name.h"
#include "frame_report/health_verdict.h"
#include "frame_report/html_page.h"
#include "frame_report/metric_list.h"
#include "frame_report/metrics.h"
#include "frame_report/outputs.h"
#include "frame_report/run_set_outputs.h"
#include "frame_report/run_sets.h"

namespace frame_report {

// The one-line warnings that qualify a capture's figures, in this order:
// missed frames, time the recorder did not see, an unreliable capture, frames
// at the polls' limit. Every output that prints figures prints these with them.
std::vector<std::string> figure_warnings(const metrics& m);

}  // namespace frame_report
