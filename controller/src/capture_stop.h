#pragma once
// What ends a capture besides its time: Ctrl+C (or the console closing), the
// hotkey, the game's exit.
#include <windows.h>

#include <string>

enum class stop_reason { none, ctrl_c, hotkey, game_exited };

// Ctrl+C and Ctrl+Break no longer end this program; they are seen by wait_for_stop.
void install_ctrl_c_handler();
bool ctrl_c_pressed();

struct hotkey_choice {
    UINT modifiers = 0;  // MOD_CONTROL, MOD_ALT, MOD_SHIFT
    UINT key = 0;        // VK_F1 .. VK_F12
    std::string text;    // as the user wrote it
};

// "F9", "Ctrl+F10", "ctrl+alt+shift+f1": F1 to F12 with optional modifiers.
bool parse_hotkey(const std::string& text, hotkey_choice& out);

// A system-wide hotkey for as long as this lives, on the creating thread.
class hotkey_listener {
public:
    explicit hotkey_listener(const hotkey_choice& choice);  // throws ctl_error when the key is taken
    ~hotkey_listener();
    hotkey_listener(const hotkey_listener&) = delete;
    hotkey_listener& operator=(const hotkey_listener&) = delete;
};

// Waits up to timeout_ms (INFINITE allowed) for Ctrl+C, the game's exit or,
// when listening, a hotkey press; none at time-out. Call on the thread that
// created the hotkey_listener.
stop_reason wait_for_stop(HANDLE game, DWORD timeout_ms);
