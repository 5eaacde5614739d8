#include "test_processes.h"

#include <cstdio>
#include <filesystem>

namespace {

int next_id() {
    static LONG id = 0;
    return static_cast<int>(InterlockedIncrement(&id));
}

HANDLE inheritable_file(const std::string& path, DWORD access, DWORD creation) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, creation,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string windows_path(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::string out = "Z:" + path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

std::string read_file(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

temp_folder::temp_folder() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    path_ = std::string(base) + "frame_times_ctl_test_" + std::to_string(GetCurrentProcessId()) + "_" +
            std::to_string(next_id());
    // Wine hands out process ids again: an earlier test process of this id may have left the folder behind
    // (a file still held as it ended).
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    CreateDirectoryA(path_.c_str(), nullptr);
}

temp_folder::~temp_folder() {
    // Folders inside too, such as a bench pass's set folder.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string temp_folder::copy_in(const std::string& source, const std::string& name) const {
    const std::string target = file(name);
    CopyFileA(windows_path(source).c_str(), target.c_str(), FALSE);
    return target;
}

child_process::child_process(const std::string& exe, const std::string& arguments, const temp_folder& folder,
                             DWORD creation_flags)
    : child_process(exe, arguments, folder.file("child_" + std::to_string(next_id()) + ".out"),
                    folder.file("child_" + std::to_string(next_id()) + ".err"), creation_flags) {}

child_process::child_process(const std::string& exe, const std::string& arguments, const std::string& out_path,
                             const std::string& err_path, DWORD creation_flags)
    : out_path_(out_path), err_path_(err_path) {
    HANDLE out = inheritable_file(out_path_, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable_file(err_path_, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE in = inheritable_file("NUL", GENERIC_READ, OPEN_EXISTING);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    // Arguments in UTF-8 reach the child as the UTF-16 a Windows command line is, whatever the ANSI code page;
    // anything that is no UTF-8 is taken as ANSI.
    const std::string command = "\"" + exe + "\" " + arguments;
    const UINT page = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, command.c_str(), -1, nullptr, 0) ? CP_UTF8 : CP_ACP;
    auto wide = [page](const std::string& text) {
        std::wstring out(static_cast<size_t>(MultiByteToWideChar(page, 0, text.c_str(), -1, nullptr, 0)), L'\0');
        MultiByteToWideChar(page, 0, text.c_str(), -1, out.data(), static_cast<int>(out.size()));
        out.pop_back();  // the NUL
        return out;
    };
    std::wstring wide_command = wide(command);
    if (!CreateProcessW(wide(exe).c_str(), wide_command.data(), nullptr, nullptr, TRUE, creation_flags, nullptr,
                        nullptr, &startup, &info_)) {
        start_error_ = GetLastError();
        info_ = {};
    } else {
        CloseHandle(info_.hThread);
    }
    CloseHandle(out);
    CloseHandle(err);
    CloseHandle(in);
}

child_process::~child_process() {
    if (!info_.hProcess) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(info_.hProcess, 99);
        WaitForSingleObject(info_.hProcess, 10000);
    }
    CloseHandle(info_.hProcess);
}

bool child_process::wait(DWORD timeout_ms) const {
    return WaitForSingleObject(info_.hProcess, timeout_ms) == WAIT_OBJECT_0;
}

DWORD child_process::exit_code() const {
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}
