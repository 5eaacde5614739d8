#pragma once
// The controller's commands; each returns the exit status or throws ctl_error.
#include <windows.h>

#include <string>

#include "dll_image.h"

struct target_options {
    DWORD pid = 0;
    std::string name;          // used when pid is 0
    std::string dll;           // empty: the DLL beside this program
    double call_timeout_s = 10;
    double lock_timeout_s = 120;
};

struct measure_options {
    double rate_hz = 20;
    double seconds = 3;
};

struct capture_options {
    double seconds = 3;  // 0: until Ctrl+C, the game's exit or the hotkey
    double delay_s = 0;
    std::string output;  // a folder, or a file ending in .csv; empty: the current folder
    std::string hotkey;  // empty: one capture at once
    int count = 0;       // with a hotkey: captures before the program ends; 0: no limit
    std::string label, comment;
};

// The game ended during a capture; its file keeps the frames merged until then.
constexpr int exit_game_ended = 4;  // not 3, which abort() gives

int run_single_call(const target_options& target, dll_export which);
int run_measure(const target_options& target, const measure_options& options);
int run_capture(const target_options& target, const capture_options& options);
int run_watch(const target_options& target);

struct bench_options;
// The target by pid or name, or none when the options launch the game.
int run_bench(target_options target, const bench_options& options);
