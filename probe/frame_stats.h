// One snapshot of the engine's six timings, in milliseconds.
#pragma once

enum { stat_game, stat_game_cp, stat_draw, stat_draw_cp, stat_rhit, stat_gpu, stat_count };

struct frame_stats {
    double ms[stat_count];  // game, game_cp, draw, draw_cp, rhit, gpu
};

struct stat_sources_t;

// Reads the host's figures through the given addresses, guarded: a fault on
// any host address, in the RHI object or raised by its GPU-time function ends
// the snapshot with false. On false, entries already written stay.
bool read_stats_from(const stat_sources_t& sources, frame_stats* out);

// The same over the located sources; only call when locate_status is ready.
bool read_frame_stats(frame_stats* out);
