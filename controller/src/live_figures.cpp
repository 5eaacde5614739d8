#include "live_figures.h"

#include <algorithm>
#include <cstdio>

#include "frame_report/metrics.h"

namespace {

std::string with_decimals(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The report's figure warnings (frame_report::figure_warnings) in a few
// words each, for a line that also holds the figures; the summary after a
// capture prints them in full.
std::vector<std::string> short_warnings(const frame_report::capture_health& h) {
    std::vector<std::string> warnings;
    if (h.unreliable) warnings.push_back("unreliable");
    double longest_unseen_ms = 0;
    for (const frame_report::unseen_stretch& stretch : h.unseen)
        longest_unseen_ms = std::max(longest_unseen_ms, stretch.length_ms);
    if (longest_unseen_ms > 0) warnings.push_back("nothing seen for " + with_decimals(longest_unseen_ms / 1000, 2) + " s");
    if (h.missed_frames_pct > frame_report::missed_frames_warning_pct)
        warnings.push_back("~" + std::to_string(h.missed_frames) + " missed (" + with_decimals(h.missed_frames_pct, 1) +
                           " %)");
    if (h.at_polls_limit)
        warnings.push_back("FPS a lower bound: at the recorder's limit (a poll every " +
                           with_decimals(h.polling_period_ms, 2) + " ms)");
    return warnings;
}

}  // namespace

live_figures live_figures_of(const std::vector<frame_report::frame_row>& rows, double probed_poll_period_ms) {
    live_figures f;
    f.limiter = "-";
    if (rows.size() < 2) return f;
    frame_report::capture cap;
    cap.source = "live";
    cap.rows = rows;
    cap.rows.front().has_interval = false;
    for (std::size_t i = 1; i < cap.rows.size(); ++i) cap.rows[i].has_interval = cap.rows[i].frame_ms > 0;
    frame_report::metric_options options;
    if (probed_poll_period_ms > 0) options.probed_poll_period_ms = probed_poll_period_ms;
    const frame_report::metrics m = frame_report::compute_metrics(cap, options);
    f.intervals = m.intervals;
    if (m.intervals == 0) return f;
    f.fps = m.average_fps;
    f.frame_avg_ms = m.frame_time_ms.mean;
    f.frame_worst_ms = m.frame_time_ms.max;
    f.game_ms = m.of(frame_report::component::game).mean;
    f.draw_ms = m.of(frame_report::component::draw).mean;
    f.gpu_ms = m.of(frame_report::component::gpu).mean;
    const frame_report::limiter_share most = frame_report::main_limiter(m);
    f.limiter = frame_report::limiter_label(most.limiter);
    f.limiter_pct = most.pct;
    f.warnings = short_warnings(m.health);
    return f;
}

std::string warnings_suffix(const live_figures& f) {
    if (f.warnings.empty()) return "";
    std::string text = "  [";
    for (std::size_t i = 0; i < f.warnings.size(); ++i) text += (i ? "; " : "") + f.warnings[i];
    return text + "]";
}

void recent_frames::add(const frame_report::frame_row& row) {
    rows_.push_back(row);
    // Kept: the frames of the last second and the one before them, where the
    // first of those intervals begins (a long one, such as a stretch the
    // recorder did not see, counts in full).
    while (rows_.size() > 2 && rows_.back().clock_s - rows_[1].clock_s > 1.0) rows_.pop_front();
}
