#pragma once
// Progress of long work on stderr: on a console one line redrawn in place; in
// a log file or a pipe one plain line every few seconds, so that it arrives
// while the work runs.
#include <windows.h>

#include <string>

// Columns of the console window `console` shows; 80 when it tells none.
std::size_t console_columns(HANDLE console);

class progress_line {
public:
    progress_line();
    ~progress_line();  // ends a redrawn line
    progress_line(const progress_line&) = delete;
    progress_line& operator=(const progress_line&) = delete;

    void show(const std::string& text);
    // The last state once more where a log has not seen it yet; then the line is closed.
    void finish();

private:
    bool console_;
    bool open_ = false;
    size_t shown_length_ = 0;
    std::string pending_;  // shown on a console, not yet written to a log
    ULONGLONG last_written_ = 0;
};
