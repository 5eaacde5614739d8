#pragma once
// The capture command's own options.
#include <CLI/CLI.hpp>

#include "commands.h"

void add_capture_options(CLI::App& command, capture_options& options);
