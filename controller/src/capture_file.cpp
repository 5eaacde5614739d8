#include "capture_file.h"

#include <cstdio>

#include "ctl_error.h"
#include "text_convert.h"

std::string format_capture_row(const frame_report::frame_row& row) {
    char text[256];
    std::snprintf(text, sizeof text, "%.4f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f\r\n", row.clock_s, row.frame_ms,
                  row.game_ms, row.game_cp_ms, row.draw_ms, row.draw_cp_ms, row.rhit_ms, row.gpu_ms);
    return text;
}

capture_file::capture_file(const std::wstring& path) : path_(path) {
    handle_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_EXISTS) throw ctl_error("'" + narrow(path) + "' already exists; it is left as it is");
        throw ctl_error(with_system_error("cannot create '" + narrow(path) + "'", code));
    }
    write(std::string(frame_report::capture_header) + "\r\n");
}

capture_file::~capture_file() { CloseHandle(handle_); }

void capture_file::append(const std::vector<frame_report::frame_row>& rows) {
    std::string bytes;
    bytes.reserve(rows.size() * 64);
    for (const frame_report::frame_row& row : rows) bytes += format_capture_row(row);
    write(bytes);
}

void capture_file::write(const std::string& bytes) {
    DWORD written = 0;
    if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        throw ctl_error(with_system_error("cannot write '" + narrow(path_) + "'", GetLastError()));
}
