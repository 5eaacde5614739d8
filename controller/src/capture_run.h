#pragma once
// One capture from its window's opening to its files (the CSV and the .json
// beside it), shared by the capture and bench commands.
#include <windows.h>

#include <string>

#include "capture_naming.h"
#include "capture_stop.h"
#include "commands.h"
#include "system_info.h"
#include "target_session.h"

struct game_identity {
    std::wstring exe_path, exe_name;
};

game_identity identify(DWORD pid);

// "2026-01-02T03:04:05.678Z"
std::string iso_utc(const SYSTEMTIME& t);

// Throws ctl_error with the system's reason, leaving no half-written file.
void write_text_file(const std::wstring& path, const std::string& text);

// The pass a capture belongs to, named in its metadata; run 0: none.
struct set_membership {
    std::string name;  // the set folder's name
    int run = 0;       // 1-based
    int runs = 0;      // asked for
};

// Everything one capture needs besides its own state.
struct capture_context {
    target_session& session;
    const capture_options& options;
    game_identity game;
    capture_destination where;
    system_info system;
    HANDLE game_handle;
    double seconds;
    set_membership set;
    std::string progress_prefix;  // put before the live progress, e.g. "run 2 of 3"
    double progress_after_s = 0;  // the time left after this capture, shown with the prefix
};

struct capture_outcome {
    stop_reason reason = stop_reason::none;
    std::wstring csv_path, json_path;
};

// Throws ctl_error when not a single frame came because the game ended first
// or the DLL could not read it; a game whose frame counter stood still gives
// an empty capture, kept.
capture_outcome capture_once(capture_context& context, bool quiet_start);
