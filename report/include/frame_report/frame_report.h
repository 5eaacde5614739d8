#pragma once
// Everything a caller needs: load a capture, compute metrics, render them.

#include "frame_report/capture.h"
#include "frame_report/capture_metadata.h"
#include "frame_report/exports.h"
#include "frame_report/file_name.h"
#include "frame_report/html_page.h"
#include "frame_report/metric_list.h"
#include "frame_report/metrics.h"
#include "frame_report/outputs.h"
#include "frame_report/run_set_outputs.h"
#include "frame_report/run_sets.h"
