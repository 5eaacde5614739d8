#pragma once
// Helpers for tests that run the built programs as real processes: a temp
// folder per test, child processes with their output in files.
#include <windows.h>

#include <string>

// The build passes Linux paths; under Wine they are on drive Z:.
std::string windows_path(const std::string& path);
std::string read_file(const std::string& path);

class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }
    // Copies `source` in as `name`; returns the copy's path.
    std::string copy_in(const std::string& source, const std::string& name) const;

private:
    std::string path_;
};

// A child process whose stdout and stderr go to files in `folder`; it is
// killed if still running when this goes away.
class child_process {
public:
    // creation_flags: CreateProcess's, e.g. CREATE_NEW_PROCESS_GROUP.
    child_process(const std::string& exe, const std::string& arguments, const temp_folder& folder,
                  DWORD creation_flags = 0);
    child_process(const std::string& exe, const std::string& arguments, const std::string& out_path,
                  const std::string& err_path, DWORD creation_flags = 0);
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    bool started() const { return info_.hProcess != nullptr; }
    DWORD start_error() const { return start_error_; }
    DWORD pid() const { return info_.dwProcessId; }
    HANDLE handle() const { return info_.hProcess; }

    // Waits for the exit; returns false on time-out.
    bool wait(DWORD timeout_ms) const;
    DWORD exit_code() const;
    std::string out() const { return read_file(out_path_); }
    std::string err() const { return read_file(err_path_); }

private:
    PROCESS_INFORMATION info_{};
    DWORD start_error_ = 0;
    std::string out_path_, err_path_;
};
