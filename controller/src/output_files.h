#pragma once
// Reading what the DLL wrote into its folder.
#include <string>
#include <vector>

struct summary_result {
    bool ok = false;
    std::string error;               // when !ok: the reason the DLL gave
    unsigned long count = 0;         // samples averaged
    std::vector<std::string> values; // six averages in ms, exactly as written
};

// Parses one line of frame_times.txt ("ok N v1..v6" or "error reason").
summary_result parse_summary_line(const std::string& line);

// The file's first line without its line end; throws ctl_error when it is missing.
std::string read_first_line(const std::wstring& path);

// The whole file; throws ctl_error naming it when the DLL did not write it.
std::string read_whole_file(const std::wstring& path);

// Removes a stale output file so that a missing new one is noticed.
void remove_output_file(const std::wstring& path);
