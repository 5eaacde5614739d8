#include "game_launch.h"

#include "ctl_error.h"
#include "text_convert.h"

launch_command split_launch_command(const std::wstring& text,
                                    const std::function<bool(const std::wstring&)>& file_exists) {
    const std::size_t start = text.find_first_not_of(L" \t");
    if (start == std::wstring::npos) return {};
    const auto rest_after = [&](std::size_t at) {
        const std::size_t from = text.find_first_not_of(L" \t", at);
        return from == std::wstring::npos ? std::wstring() : text.substr(from);
    };
    if (text[start] == L'"') {
        const std::size_t close = text.find(L'"', start + 1);
        if (close == std::wstring::npos) return {text.substr(start + 1), L""};
        return {text.substr(start + 1, close - start - 1), rest_after(close + 1)};
    }
    for (std::size_t space = text.find(L' ', start); space != std::wstring::npos; space = text.find(L' ', space + 1))
        if (file_exists(text.substr(start, space - start))) return {text.substr(start, space - start), rest_after(space)};
    if (file_exists(text.substr(start))) return {text.substr(start), L""};
    const std::size_t first_end = text.find_first_of(L" \t", start);
    if (first_end == std::wstring::npos) return {text.substr(start), L""};
    return {text.substr(start, first_end - start), rest_after(first_end)};
}

namespace {

bool is_file(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct closing {
    DWORD pid;
    int asked = 0;  // windows sent WM_CLOSE
};

BOOL CALLBACK close_window_of(HWND window, LPARAM state) {
    closing& c = *reinterpret_cast<closing*>(state);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == c.pid && IsWindowVisible(window) && PostMessageW(window, WM_CLOSE, 0, 0)) ++c.asked;
    return TRUE;
}

}  // namespace

launched_game::launched_game(const std::string& command) {
    const launch_command parts = split_launch_command(widen(command), is_file);
    if (parts.exe.empty()) throw ctl_error("--launch names no executable");
    exe_path_ = absolute_path(parts.exe);
    if (!is_file(exe_path_)) throw ctl_error("cannot launch '" + narrow(parts.exe) + "': no such file");
    const std::wstring folder = exe_path_.substr(0, exe_path_.find_last_of(L"\\/") + 1);
    std::wstring line = L"\"" + exe_path_ + L"\"";
    if (!parts.arguments.empty()) line += L" " + parts.arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Its own process group: Ctrl+C ends the pass, not the game.
    if (!CreateProcessW(exe_path_.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP, nullptr,
                        folder.c_str(), &startup, &info_))
        throw ctl_error(with_system_error("cannot launch '" + narrow(exe_path_) + "'", GetLastError()));
    CloseHandle(info_.hThread);
    info_.hThread = nullptr;
}

launched_game::~launched_game() {
    if (info_.hProcess) CloseHandle(info_.hProcess);
}

void launched_game::end() {
    if (has_exited()) return;
    // A game with a window may save and close; one without is ended at once.
    closing c{info_.dwProcessId};
    EnumWindows(close_window_of, reinterpret_cast<LPARAM>(&c));
    if (c.asked > 0 && WaitForSingleObject(info_.hProcess, 10000) == WAIT_OBJECT_0) return;
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, 10000);
}
