// One run of the stand-in game with the DLL in a folder of its own.
#pragma once
#include <string>
#include <vector>

struct stand_in_run {
    std::string dir;  // holds the DLL copy, the outputs and the logs
    int exit_code = -1;

    std::string file(const std::string& name) const;
};

// Copies the DLL into a new folder and runs the given stand-in build with
// --dll pointing at it, --quiet, its truth log in the folder as truth.csv,
// and the extra arguments.
stand_in_run run_stand_in(const std::string& exe, const std::vector<std::string>& args);
