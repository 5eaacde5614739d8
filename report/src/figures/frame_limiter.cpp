#include <algorithm>

#include "frame_report/metrics.h"
#include "statistics.h"

namespace frame_report {

namespace {

// Below this share of its interval, the largest of game, draw and GPU time
// leaves the frame waiting on something else.
constexpr double busy_share = 0.85;
// Each interval carries up to one poll of error; the median of the 17
// intervals centred on it is the frame's length without that error.
constexpr std::size_t interval_reach = 8;

// Ties go to the later pipeline stage: gpu over draw over game.
frame_limiter limiter_of(const frame_row& row, double frame_ms) {
    const double largest = std::max({row.game_ms, row.draw_ms, row.gpu_ms});
    if (largest < busy_share * frame_ms) return frame_limiter::waiting;
    if (row.gpu_ms >= row.draw_ms && row.gpu_ms >= row.game_ms) return frame_limiter::gpu;
    if (row.draw_ms >= row.game_ms) return frame_limiter::render;
    return frame_limiter::game;
}

}  // namespace

const char* limiter_label(frame_limiter l) {
    switch (l) {
        case frame_limiter::game: return "game thread";
        case frame_limiter::render: return "render thread (draw)";
        case frame_limiter::gpu: return "GPU";
        case frame_limiter::waiting: return "waiting (frame cap or sync)";
    }
    return "";
}

std::vector<frame_limiter> frame_limiters(const capture& cap) {
    const std::vector<double> intervals = cap.frame_intervals_ms();
    const std::vector<double> centred_medians = moving_medians(intervals, interval_reach, false);
    std::vector<frame_limiter> verdicts;
    verdicts.reserve(intervals.size());
    for (const frame_row& row : cap.rows)
        if (row.has_interval) verdicts.push_back(limiter_of(row, centred_medians[verdicts.size()]));
    return verdicts;
}

limiter_share main_limiter(const metrics& m) {
    const limiter_share shares[] = {{frame_limiter::game, m.limited_by_game_pct},
                                    {frame_limiter::render, m.limited_by_render_pct},
                                    {frame_limiter::gpu, m.limited_by_gpu_pct},
                                    {frame_limiter::waiting, m.limited_by_waiting_pct}};
    const limiter_share* most = &shares[0];
    for (const limiter_share& share : shares)
        if (share.pct > most->pct) most = &share;
    return *most;
}

}  // namespace frame_report
