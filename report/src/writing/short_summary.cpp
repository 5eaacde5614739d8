#include <string>

#include "frame_report/frame_report.h"
#include "frame_report/metrics.h"
#include "number_format.h"

namespace frame_report {

std::string short_summary(const metrics& m) {
    std::string text;
    text += m.source + ": " + std::to_string(m.frames) + " frames over " + fixed(m.duration_s, 2) + " s";
    if (m.health.missed_frames > 0)
        text += " (figures over " + std::to_string(m.game_frames) + " game frames, " +
                std::to_string(m.health.missed_frames) + " of them missed by the recorder)";
    text += "\n";
    text += "Average " + fixed(m.average_fps, 1) + " FPS, 1% low " + fixed(m.low_1pct_fps, 1) +
            " FPS, P99 frame time " + fixed(m.frame_time_ms.p99, 2) + " ms";
    if (m.health.at_polls_limit) text += " (FPS a lower bound)";
    text += "\n";
    text += "Limited by: game thread " + fixed(m.limited_by_game_pct, 1) + "%, render thread " +
            fixed(m.limited_by_render_pct, 1) + "%, GPU " + fixed(m.limited_by_gpu_pct, 1) + "%, waiting (frame cap or sync) " +
            fixed(m.limited_by_waiting_pct, 1) + "%\n";
    for (const std::string& w : figure_warnings(m)) text += "warning: " + w + "\n";
    return text;
}

}  // namespace frame_report
