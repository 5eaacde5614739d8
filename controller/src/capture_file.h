#pragma once
// A capture file: frame_record.csv's header, columns, number formats and CR LF
// line ends, written as the capture goes so that what is merged is on disk.
#include <windows.h>

#include <string>
#include <vector>

#include "frame_report/capture.h"

// One row exactly as the DLL prints it, line end included.
std::string format_capture_row(const frame_report::frame_row& row);

class capture_file {
public:
    // Creates `path`; throws ctl_error if it exists or cannot be made.
    explicit capture_file(const std::wstring& path);
    ~capture_file();
    capture_file(const capture_file&) = delete;
    capture_file& operator=(const capture_file&) = delete;

    const std::wstring& path() const { return path_; }
    // Written through to the system at once: nothing waits in this program.
    void append(const std::vector<frame_report::frame_row>& rows);

private:
    void write(const std::string& bytes);

    std::wstring path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};
