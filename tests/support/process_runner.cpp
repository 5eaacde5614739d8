#include "process_runner.h"

#include <windows.h>

#ifndef FRAME_TIMES_BUILD_DIR
#error "FRAME_TIMES_BUILD_DIR must name the build folder"
#endif

namespace {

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
    std::string arguments;
    for (const std::string& a : args) arguments += (arguments.empty() ? "" : " ") + quoted(a);
    child_process child(program, arguments, log_path, log_path + ".err");
    if (!child.started() || !child.wait(timeout_ms)) return -1;
    return static_cast<int>(child.exit_code());
}

void copy_into(const std::string& file, const std::string& dir) {
    const std::string name = file.substr(file.find_last_of('\\') + 1);
    CopyFileA(file.c_str(), (dir + name).c_str(), FALSE);
}
