#pragma once
// Renderings of one capture's metrics, or of two side by side.

#include <string>
#include <vector>

#include "frame_report/capture.h"
#include "frame_report/metrics.h"

namespace frame_report {

std::string text_table(const metrics& m);  // the health section, then every metric
std::string health_section(const metrics& m);
std::string compare_table(const metrics& a, const metrics& b);

std::string metrics_json(const metrics& m, const std::vector<std::string>& warnings);
std::string compare_json(const metrics& a, const std::vector<std::string>& warnings_a,
                         const metrics& b, const std::vector<std::string>& warnings_b);

// Appends one row per metrics set ("file", "label", then every metric); writes
// the header only into an empty or new file, and refuses a file whose header
// has other columns (written with other --below-fps rates or by another
// version), so rows never fall under the wrong column. `labels` go with `runs`
// (empty: no labels). Returns an empty string on success, otherwise the error.
std::string append_summary_csv(const std::string& path, const std::vector<metrics>& runs,
                               const std::vector<std::string>& labels = {});

// One capture: its frame times, game, draw and gpu over time. Two captures:
// their frame times overlaid. Both add a histogram and a percentile curve.
// The frames drawn are the game's frames the figures count (an interval
// holding frames the recorder missed is drawn as those frames), found with
// each capture's options (its probed polling period; default options where
// `options` has none for it).
std::string svg_plot(const std::vector<const capture*>& captures, const std::vector<metric_options>& options = {});
// The same three panels as pictures of their own (SVG elements without an XML
// declaration), for a page that lays them out itself; all empty without captures.
struct plot_figures {
    std::string frame_time, histogram, percentiles;
};
plot_figures svg_plot_figures(const std::vector<const capture*>& captures,
                              const std::vector<metric_options>& options = {});

}  // namespace frame_report
