#pragma once
// A row of a made-up dump: its time, interval and game figure as given, the
// other stage figures fixed.

#include "frame_report/capture.h"

inline frame_report::frame_row made_up_row(double clock_s, double frame_ms, double game_ms) {
    frame_report::frame_row row;
    row.clock_s = clock_s;
    row.frame_ms = frame_ms;
    row.game_ms = game_ms;
    row.game_cp_ms = 1;
    row.draw_ms = 3;
    row.draw_cp_ms = 0.8;
    row.rhit_ms = 2;
    row.gpu_ms = 5;
    return row;
}
