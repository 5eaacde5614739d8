#include "capture_run.h"

#include <cstdio>
#include <memory>

#include "capture_metadata.h"
#include "capture_session.h"
#include "capture_summary.h"
#include "ctl_error.h"
#include "text_convert.h"

#ifndef FRAME_TIMES_VERSION
#define FRAME_TIMES_VERSION "unknown"
#endif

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

namespace {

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

}  // namespace

void write_text_file(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool ok = file != INVALID_HANDLE_VALUE &&
                    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    const DWORD code = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!ok && file != INVALID_HANDLE_VALUE) DeleteFileW(path.c_str());  // no half a file for the report to trip on
    if (!ok) throw ctl_error(with_system_error("cannot write '" + narrow(path) + "'", code));
}

capture_outcome capture_once(capture_context& context, bool quiet_start) {
    SYSTEMTIME start_utc{}, start_local{};
    GetSystemTime(&start_utc);
    GetLocalTime(&start_local);
    streamed_capture capture(context.session);
    capture.set_progress_prefix(context.progress_prefix, context.progress_after_s);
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
    m.set_name = context.set.name;
    m.set_run = context.set.run;
    m.set_runs = context.set.runs;
    const std::wstring json_path = metadata_path(csv_path);
    try {
        write_text_file(json_path, metadata_json(m));
    } catch (const ctl_error& e) {
        throw ctl_error(std::string(e.what()) + "; the capture '" + narrow(csv_path) + "' is kept without its metadata");
    }

    std::printf("capture stopped (%s): %s\n%zu frames, %.1f s; metadata: %s\n", m.stopped_by.c_str(),
                narrow(csv_path).c_str(), progress.frames, m.duration_s, narrow(json_path).c_str());
    if (reason == stop_reason::game_exited)
        std::printf("the game ended during the capture; the file keeps every frame up to the last dump\n");
    else
        std::fputs(capture_summary(narrow(csv_path)).c_str(), stdout);
    std::fflush(stdout);
    return {reason, csv_path, json_path};
}

