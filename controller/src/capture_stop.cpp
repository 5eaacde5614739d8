#include "capture_stop.h"

#include <atomic>
#include <cctype>

#include "ctl_error.h"

namespace {

constexpr int hotkey_id = 1;
std::atomic<bool> ctrl_c{false};
HANDLE ctrl_c_event = nullptr;

BOOL WINAPI on_console_event(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
    ctrl_c = true;
    SetEvent(ctrl_c_event);
    // Closing the console ends the process once this returns: give the capture time to close its files.
    if (type == CTRL_CLOSE_EVENT) Sleep(3000);
    return TRUE;
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

void install_ctrl_c_handler() {
    if (ctrl_c_event) return;
    ctrl_c_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool ctrl_c_pressed() { return ctrl_c; }

bool parse_hotkey(const std::string& text, hotkey_choice& out) {
    hotkey_choice choice;
    choice.text = text;
    std::string rest = upper(text);
    for (;;) {
        const size_t plus = rest.find('+');
        if (plus == std::string::npos) break;
        const std::string modifier = rest.substr(0, plus);
        UINT bit = modifier == "CTRL" ? MOD_CONTROL : modifier == "ALT" ? MOD_ALT : modifier == "SHIFT" ? MOD_SHIFT : 0;
        if (!bit || (choice.modifiers & bit)) return false;
        choice.modifiers |= bit;
        rest = rest.substr(plus + 1);
    }
    if (rest.size() < 2 || rest.size() > 3 || rest[0] != 'F') return false;
    for (size_t i = 1; i < rest.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
    const int number = std::stoi(rest.substr(1));
    if (number < 1 || number > 12 || rest[1] == '0') return false;
    choice.key = VK_F1 + static_cast<UINT>(number - 1);
    out = choice;
    return true;
}

hotkey_listener::hotkey_listener(const hotkey_choice& choice) {
    if (!RegisterHotKey(nullptr, hotkey_id, choice.modifiers | MOD_NOREPEAT, choice.key))
        throw ctl_error(with_system_error("cannot take the hotkey " + choice.text + " (another program may hold it)",
                                          GetLastError()));
}

hotkey_listener::~hotkey_listener() { UnregisterHotKey(nullptr, hotkey_id); }

stop_reason wait_for_stop(HANDLE game, DWORD timeout_ms) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        MSG message;
        if (PeekMessageW(&message, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) return stop_reason::hotkey;
        if (ctrl_c) return stop_reason::ctrl_c;
        if (WaitForSingleObject(game, 0) == WAIT_OBJECT_0) return stop_reason::game_exited;
        DWORD left = INFINITE;
        if (timeout_ms != INFINITE) {
            const ULONGLONG waited = GetTickCount64() - start;
            if (waited >= timeout_ms) return stop_reason::none;
            left = static_cast<DWORD>(timeout_ms - waited);
        }
        HANDLE handles[2] = {game, ctrl_c_event};
        MsgWaitForMultipleObjects(ctrl_c_event ? 2 : 1, handles, FALSE, left, QS_HOTKEY);
    }
}
