#include "bench_options.h"

#include "option_checks.h"

void add_bench_options(CLI::App& command, bench_options& options) {
    command.add_option("--launch", options.launch,
                       "\"EXE [ARGS]\": start the game (in its executable's folder) and wait until it can be measured");
    add_whole_number_option(command, "--runs", options.runs, 1, 10000, "how many runs")->required();
    add_number_option(command, "--seconds", options.seconds, 0.5, 86400, "how long each run captures")
        ->required()
        ->default_str("");  // no default to show
    add_number_option(command, "--warmup", options.warmup_s, 0, 86400, "seconds before the first run");
    add_number_option(command, "--between", options.between_s, 0, 86400, "seconds between runs");
    command.add_option("--output", options.output,
                       "folder for the set folder <label or exe>_<YYYY-MM-DD_HH-MM-SS> (default: the current folder)");
    command.add_option("--label", options.label, "names the set folder and is kept in each run's .json");
    command.add_option("--comment", options.comment, "free text kept in each run's .json and in set.json");
    command.add_flag("--quit", options.quit, "end the game when the pass is over (only one that --launch started)");
    add_number_option(command, "--ready-timeout", options.ready_timeout_s, 1, 86400,
                      "seconds to wait for a game to become measurable");
    command.parse_complete_callback([&command, &options] {
        if (options.quit && command.count("--launch") == 0)
            throw CLI::ValidationError("--quit", "ends only a game that --launch started");
        if (command.count("--launch") > 0 && options.launch.find_first_not_of(" \t") == std::string::npos)
            throw CLI::ValidationError("--launch", "needs the game's executable");
    });
}
