// Running the built Windows programs from a test, under Wine or on Windows.
#pragma once
#include <string>
#include <vector>

#include "test_processes.h"

// A file of the build tree, as a Windows path.
std::string build_file(const std::string& relative);

// A new empty folder under the system's temp folder.
std::string make_temp_dir(const std::string& prefix);

// Runs the program with the arguments and waits; the exit code, or -1 when it
// could not start or did not end within timeout_ms. Its standard output goes
// to log_path, its standard error to log_path + ".err".
int run_program(const std::string& program, const std::vector<std::string>& args,
                const std::string& log_path, unsigned timeout_ms = 120000);

void copy_into(const std::string& file, const std::string& dir);
