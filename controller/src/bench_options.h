#pragma once
// The bench command's own options: a pass of timed runs into one set folder.
#include <CLI/CLI.hpp>
#include <string>

struct bench_options {
    std::string launch;  // "EXE [ARGS]"; empty: the game named by --pid or --name
    int runs = 0;
    double seconds = 0;
    double warmup_s = 10;
    double between_s = 2;
    std::string output;  // the folder the set folder goes into; empty: the current one
    std::string label, comment;
    bool quit = false;
    double ready_timeout_s = 120;
};

void add_bench_options(CLI::App& command, bench_options& options);
