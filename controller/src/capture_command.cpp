// The capture command: timed, until stopped, or started and stopped by a hotkey.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "capture_naming.h"
#include "capture_run.h"
#include "capture_stop.h"
#include "commands.h"
#include "ctl_error.h"
#include "progress_line.h"
#include "target_session.h"

namespace {

// Waits out --delay with a countdown; false when Ctrl+C or the game's exit came first.
stop_reason wait_delay(double seconds, HANDLE game) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000.0 + 0.5);
    progress_line countdown;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        char text[48];
        std::snprintf(text, sizeof text, "capture starts in %.1f s", (end - now) / 1000.0);
        countdown.show(text);
        const stop_reason reason = wait_for_stop(game, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 100)));
        if (reason == stop_reason::ctrl_c || reason == stop_reason::game_exited) return reason;
    }
    return stop_reason::none;
}

}  // namespace

int run_capture(const target_options& target, const capture_options& options) {
    install_ctrl_c_handler();
    target_session session(target, true);
    const DWORD pid = session.process().pid();
    HANDLE game_handle = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!game_handle) throw ctl_error(with_system_error("cannot watch process " + std::to_string(pid), GetLastError()));
    std::unique_ptr<void, decltype(&CloseHandle)> game_handle_owner(game_handle, CloseHandle);

    capture_context context{session,          options, identify(pid), parse_destination(options.output),
                            read_system_info(), game_handle, options.seconds, {}, {}, 0};

    if (options.hotkey.empty()) {
        if (wait_delay(options.delay_s, game_handle) != stop_reason::none) {
            std::printf("no capture: %s before it began\n",
                        ctrl_c_pressed() ? "stopped" : "the game ended");
            return ctrl_c_pressed() ? 0 : exit_game_ended;
        }
        return capture_once(context, false).reason == stop_reason::game_exited ? exit_game_ended : 0;
    }

    hotkey_choice key;
    parse_hotkey(options.hotkey, key);  // checked with the command line
    hotkey_listener listener(key);
    for (int done = 0; options.count == 0 || done < options.count;) {
        std::printf("press %s to start capture %d%s (Ctrl+C ends)\n", key.text.c_str(), done + 1,
                    options.count ? (" of " + std::to_string(options.count)).c_str() : "");
        std::fflush(stdout);
        const stop_reason start = wait_for_stop(game_handle, INFINITE);
        if (start == stop_reason::ctrl_c) break;
        if (start == stop_reason::game_exited) {
            std::printf("the game ended\n");
            break;
        }
        if (wait_delay(options.delay_s, game_handle) != stop_reason::none) break;
        const stop_reason end = capture_once(context, false).reason;
        ++done;
        if (end == stop_reason::game_exited) return exit_game_ended;
        if (end == stop_reason::ctrl_c) break;
    }
    return 0;
}
