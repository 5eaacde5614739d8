#pragma once
// The metrics as one flat, ordered list so every output shows the same set.

#include <string>
#include <vector>

#include "frame_report/metrics.h"

namespace frame_report {

struct metric_entry {
    std::string key;    // dotted path, e.g. "frame_time_ms.p99"
    std::string label;  // for people
    std::string unit;   // "ms", "fps", "s", "%" or "" for counts
    double value = 0;
    int decimals = 2;   // 0 marks a count
    bool setting = false;  // derived from the data's settings (the stutter window), not a result: no verdict
};

// Every metric, the capture-health figures ("health.*") last.
std::vector<metric_entry> list_metrics(const metrics& m);
bool is_health_key(const std::string& key);
// The figures that count frames: recomputed over the intervals as recorded
// for the uncorrected figures ("fps.*", "frame_time_ms.*", "stutter.*", ...).
bool is_frame_figure_key(const std::string& key);
// Whether a health key speaks of this capture: the polling figures of the
// recorder's captures, the presents never displayed of other tools' files.
bool health_key_applies(const std::string& key, const capture_health& health);

}  // namespace frame_report
