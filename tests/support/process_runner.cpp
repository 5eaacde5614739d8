#include "process_runner.h"

#include <windows.h>

#include <fstream>
#include <sstream>

#ifndef FRAME_TIMES_BUILD_DIR
#error "FRAME_TIMES_BUILD_DIR must name the build folder"
#endif

namespace {

std::string windows_path(std::string path) {
    if (!path.empty() && path[0] == '/') path = "Z:" + path;  // Wine maps the Linux root to Z:
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string quoted(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string build_file(const std::string& relative) {
    return windows_path(std::string(FRAME_TIMES_BUILD_DIR) + "/" + relative);
}

std::string make_temp_dir(const std::string& prefix) {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    for (unsigned n = GetTickCount();; ++n) {
        std::string dir = std::string(base) + prefix + "_" + std::to_string(GetCurrentProcessId()) + "_" +
                          std::to_string(n) + "\\";
        if (CreateDirectoryA(dir.c_str(), nullptr)) return dir;
    }
}

int run_program(const std::string& program, const std::vector<std::string>& args, const std::string& log_path,
                unsigned timeout_ms) {
    std::string command = quoted(program);
    for (const std::string& a : args) command += " " + quoted(a);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE log = CreateFileA(log_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = log;
    si.hStdError = log;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(log);
    if (!started) return -1;
    CloseHandle(pi.hThread);
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(pi.hProcess, timeout_ms) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool file_exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void copy_into(const std::string& file, const std::string& dir) {
    const std::string name = file.substr(file.find_last_of('\\') + 1);
    CopyFileA(file.c_str(), (dir + name).c_str(), FALSE);
}
