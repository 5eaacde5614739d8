#pragma once
// Where captures go: --output names a folder (the default: the current one)
// or, ending in .csv, the one file.
#include <windows.h>

#include <memory>
#include <string>

#include "capture_file.h"

struct capture_destination {
    std::wstring folder;     // with a trailing backslash
    std::wstring file_name;  // empty: named by game and time
};

capture_destination parse_destination(const std::string& output);

// "<exe name without .exe>_<YYYY-MM-DD_HH-MM-SS>" from local time.
std::wstring capture_stem(const std::wstring& exe_name, const SYSTEMTIME& local);

// Creates the capture's file: the named file, or `stem`.csv in the folder,
// else stem-2.csv, stem-3.csv ... so that no capture, nor its .json, is
// ever overwritten. Creates a missing folder.
std::unique_ptr<capture_file> create_capture_file(const capture_destination& where, const std::wstring& stem);

// The metadata file beside a capture: the same name ending in .json.
std::wstring metadata_path(const std::wstring& csv_path);
