#pragma once
// Options whose values are checked before anything runs, with one message a
// user can act on: numbers must be finite and inside a stated range.
#include <windows.h>

#include <CLI/CLI.hpp>
#include <string>

// A number option in [min, max]; nan, inf and anything that is not wholly a
// number are refused. Help shows the range and the default.
CLI::Option* add_number_option(CLI::App& command, const std::string& name, double& value, double min, double max,
                               const std::string& help);

// A whole number option in [min, max], digits only.
CLI::Option* add_whole_number_option(CLI::App& command, const std::string& name, int& value, int min, int max,
                                     const std::string& help);

// A process id: a whole number from 1 to 4294967295.
CLI::Option* add_pid_option(CLI::App& command, DWORD& pid, const std::string& help);

// The one-line form of a command-line error, without the program's prefix.
std::string usage_error_text(const CLI::ParseError& error);
