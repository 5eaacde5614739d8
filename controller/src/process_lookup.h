#pragma once
// Finding the target process by id or by executable name.
#include <windows.h>

#include <string>
#include <vector>

struct process_entry {
    DWORD pid = 0;
    std::string exe_name;
};

std::vector<process_entry> running_processes();

// The one process whose executable name is `name` (case-insensitive, ".exe"
// optional); otherwise a ctl_error that lists the candidates.
DWORD find_process_by_name(const std::string& name);
