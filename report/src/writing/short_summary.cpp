#include <string>

#include "frame_report/metrics.h"
#include "number_format.h"

namespace frame_report {

std::string short_summary(const metrics& m) {
    std::string text;
    text += m.source + ": " + std::to_string(m.frames) + " frames over " + fixed(m.duration_s, 2) + " s\n";
    text += "Average " + fixed(m.average_fps, 1) + " FPS, 1% low " + fixed(m.low_1pct_fps, 1) +
            " FPS, P99 frame time " + fixed(m.frame_time_ms.p99, 2) + " ms\n";
    text += "Limited by: game thread " + fixed(m.limited_by_game_pct, 1) + "%, render thread " +
            fixed(m.limited_by_render_pct, 1) + "%, GPU " + fixed(m.limited_by_gpu_pct, 1) + "%, waiting (frame cap or sync) " +
            fixed(m.limited_by_waiting_pct, 1) + "%\n";
    return text;
}

}  // namespace frame_report
