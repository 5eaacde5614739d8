// The capture command: timed, until stopped, or started and stopped by a hotkey.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "capture_metadata.h"
#include "capture_naming.h"
#include "capture_session.h"
#include "capture_stop.h"
#include "capture_summary.h"
#include "commands.h"
#include "ctl_error.h"
#include "target_session.h"
#include "text_convert.h"

#ifndef FRAME_TIMES_VERSION
#define FRAME_TIMES_VERSION "unknown"
#endif

namespace {

struct game_identity {
    std::wstring exe_path, exe_name;
};

game_identity identify(DWORD pid) {
    game_identity game;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    wchar_t path[MAX_PATH * 4];
    DWORD length = MAX_PATH * 4;
    if (process && QueryFullProcessImageNameW(process, 0, path, &length)) game.exe_path.assign(path, length);
    if (process) CloseHandle(process);
    const size_t slash = game.exe_path.find_last_of(L"\\/");
    game.exe_name = slash == std::wstring::npos ? game.exe_path : game.exe_path.substr(slash + 1);
    if (game.exe_name.empty()) game.exe_name = L"process_" + std::to_wstring(pid);
    return game;
}

std::string iso_utc(const SYSTEMTIME& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds);
    return text;
}

std::string file_modified_utc(const std::wstring& path, unsigned long long& size) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return "";
    size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    SYSTEMTIME t{};
    FileTimeToSystemTime(&data.ftLastWriteTime, &t);
    return iso_utc(t);
}

const char* stop_name(stop_reason reason) {
    switch (reason) {
        case stop_reason::ctrl_c: return "ctrl_c";
        case stop_reason::hotkey: return "hotkey";
        case stop_reason::game_exited: return "game_exited";
        case stop_reason::none: break;
    }
    return "time";
}

void write_text_file(const std::wstring& path, const std::string& text) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        if (file) std::fclose(file);
        throw ctl_error("cannot write '" + narrow(path) + "'");
    }
    std::fclose(file);
}

// Everything one capture needs besides its own state.
struct capture_context {
    target_session& session;
    const capture_options& options;
    game_identity game;
    capture_destination where;
    system_info system;
    HANDLE game_handle;
    double seconds;
};

// One capture, from its window's opening to its files. The stop reason, or
// nothing when not a single frame came.
stop_reason capture_once(capture_context& context, bool quiet_start) {
    SYSTEMTIME start_utc{}, start_local{};
    GetSystemTime(&start_utc);
    GetLocalTime(&start_local);
    streamed_capture capture(context.session);
    std::unique_ptr<capture_file> file =
        create_capture_file(context.where, capture_stem(context.game.exe_name, start_local));
    const std::wstring csv_path = file->path();
    if (!quiet_start) std::printf("capture started: %s\n", narrow(csv_path).c_str());
    std::fflush(stdout);
    const stop_reason reason = capture.run(*file, context.seconds, context.game_handle);
    file.reset();

    const capture_progress& progress = capture.progress();
    if (progress.frames == 0 && (reason == stop_reason::game_exited || capture.ring_empty())) {
        DeleteFileW(csv_path.c_str());
        if (reason == stop_reason::game_exited) throw ctl_error("the game ended before a frame was captured");
        throw ctl_error("the capture holds no frames: the DLL could not read the game's frame times");
    }
    // A game whose frame counter stood still (paused, or loading) shows no new frame: an empty capture, kept.
    if (progress.frames == 0)
        std::fprintf(stderr, "frame_times_ctl: no new frame during the capture: the game's frame counter stood still\n");

    capture_metadata m;
    m.csv_file = narrow(csv_path.substr(csv_path.find_last_of(L"\\/") + 1));
    m.exe_name = narrow(context.game.exe_name);
    m.exe_path = narrow(context.game.exe_path);
    m.pid = context.session.process().pid();
    m.start_utc = iso_utc(start_utc);
    m.duration_s = capture.duration_s();
    m.requested_s = context.seconds;
    m.delay_s = context.options.delay_s;
    m.frames = progress.frames;
    m.first_clock_s = progress.first_clock_s;
    m.last_clock_s = progress.last_clock_s;
    m.stopped_by = stop_name(reason);
    m.merge = capture.figures();
    m.dump_period_s = progress.dump_period_s;
    m.dump_intervals = progress.dump_intervals;
    m.dump_interval_mean_s = progress.dump_intervals ? progress.dump_interval_sum_s / progress.dump_intervals : 0;
    m.dump_interval_max_s = progress.dump_interval_max_s;
    m.controller_version = FRAME_TIMES_VERSION;
    m.dll_path = narrow(context.session.dll().path);
    m.dll_modified_utc = file_modified_utc(context.session.dll().path, m.dll_size);
    m.system = context.system;
    m.recorder_probe = capture.recorder_probe();
    m.label = context.options.label;
    m.comment = context.options.comment;
    const std::wstring json_path = metadata_path(csv_path);
    write_text_file(json_path, metadata_json(m));

    std::printf("capture stopped (%s): %s\n%zu frames, %.1f s; metadata: %s\n", m.stopped_by.c_str(),
                narrow(csv_path).c_str(), progress.frames, m.duration_s, narrow(json_path).c_str());
    if (reason == stop_reason::game_exited)
        std::printf("the game ended during the capture; the file keeps every frame up to the last dump\n");
    else
        std::fputs(capture_summary(narrow(csv_path)).c_str(), stdout);
    std::fflush(stdout);
    return reason;
}

// Waits out --delay with a countdown; false when Ctrl+C or the game's exit came first.
stop_reason wait_delay(double seconds, HANDLE game) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000.0 + 0.5);
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        std::fprintf(stderr, "\rcapture starts in %.1f s ", (end - now) / 1000.0);
        const stop_reason reason = wait_for_stop(game, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 100)));
        if (reason == stop_reason::ctrl_c || reason == stop_reason::game_exited) {
            std::fprintf(stderr, "\n");
            return reason;
        }
    }
    if (seconds > 0) std::fprintf(stderr, "\n");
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
                            read_system_info(), game_handle, options.seconds};

    if (options.hotkey.empty()) {
        if (wait_delay(options.delay_s, game_handle) != stop_reason::none) {
            std::printf("no capture: %s before it began\n",
                        ctrl_c_pressed() ? "stopped" : "the game ended");
            return ctrl_c_pressed() ? 0 : exit_game_ended;
        }
        return capture_once(context, false) == stop_reason::game_exited ? exit_game_ended : 0;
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
        const stop_reason end = capture_once(context, false);
        ++done;
        if (end == stop_reason::game_exited) return exit_game_ended;
        if (end == stop_reason::ctrl_c) break;
    }
    return 0;
}
