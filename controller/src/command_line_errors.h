#pragma once
// One-line texts for a command line the controller cannot use, built from the
// commands and options as declared, so a new command or option gets them too.
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

// "sample, flush, ... or watch": every command of `app`.
std::string command_list(const CLI::App& app);

// "unknown command 'captur'; did you mean capture?", or the list of commands.
std::string unknown_command_text(const CLI::App& app, const std::string& given);

// The first argument that `command` (or `app` when no command was parsed) left
// unused, as typed in `arguments`: "unknown option --secnds; did you mean
// --seconds?", or "unexpected argument '3'".
std::string leftover_text(const CLI::App& app, const CLI::App* command, const std::vector<std::string>& leftovers,
                          const std::vector<std::string>& arguments);
