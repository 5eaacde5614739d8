#pragma once
// A game that the controller starts itself, in its executable's folder (games
// look for their data there), and ends only when asked.
#include <windows.h>

#include <functional>
#include <string>

struct launch_command {
    std::wstring exe;        // as written, quotes removed
    std::wstring arguments;  // the rest, as written
};

// "EXE [ARGS]": EXE in quotes, else the shortest run of leading words that
// names an existing file (a path may hold spaces), else the first word.
launch_command split_launch_command(const std::wstring& text,
                                    const std::function<bool(const std::wstring&)>& file_exists);

class launched_game {
public:
    // Throws ctl_error naming the executable when it cannot be started.
    explicit launched_game(const std::string& command);
    ~launched_game();
    launched_game(const launched_game&) = delete;
    launched_game& operator=(const launched_game&) = delete;

    DWORD pid() const { return info_.dwProcessId; }
    HANDLE handle() const { return info_.hProcess; }
    const std::wstring& exe_path() const { return exe_path_; }
    bool has_exited() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }

    // Asks its windows to close, and ends it when it has not within a few seconds.
    void end();

private:
    PROCESS_INFORMATION info_{};
    std::wstring exe_path_;
};
