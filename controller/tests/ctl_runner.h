#pragma once
// Running the controller itself, to its end.
#include <windows.h>

#include <string>

#include "test_processes.h"

struct ctl_result {
    DWORD exit_code;
    std::string out, err;
};

// Runs the controller to its end (or kills it after two minutes).
ctl_result run_controller(const std::string& arguments, const temp_folder& folder);
