// The bench command: a pass of timed runs of one game into one set folder,
// with a warm-up first and a pause between runs, then the set's figures.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench_options.h"
#include "bench_set.h"
#include "capture_run.h"
#include "commands.h"
#include "ctl_error.h"
#include "game_launch.h"
#include "process_lookup.h"
#include "progress_line.h"
#include "ring_dump.h"
#include "text_convert.h"

namespace {

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f s", seconds);
    return text;
}

// Waits with a line that counts down; none, or what ended the wait first.
stop_reason count_down(double seconds, HANDLE game, const std::string& what) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000.0 + 0.5);
    progress_line line;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        char text[160];
        std::snprintf(text, sizeof text, "%s in %.1f s", what.c_str(), (end - now) / 1000.0);
        line.show(text);
        const stop_reason reason = wait_for_stop(game, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 200)));
        if (reason == stop_reason::ctrl_c || reason == stop_reason::game_exited) return reason;
    }
    return stop_reason::none;
}

// The session once the DLL can measure the game and its frames advance; none
// when Ctrl+C came first. Throws ctl_error naming what it waited for.
std::unique_ptr<target_session> wait_until_measurable(const target_options& target, HANDLE game, double timeout_s,
                                                      bool launched) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_s * 1000.0);
    const std::string process = "process " + std::to_string(target.pid);
    const auto ended = [&] {
        return ctl_error(process + " ended before it could be measured" +
                          (launched ? std::string(" (if it was a launcher that starts the game, start the game and "
                                                  "use --name)")
                                    : std::string()));
    };
    progress_line line;
    std::unique_ptr<target_session> session;
    std::string last_reason;
    while (!session) {
        if (WaitForSingleObject(game, 0) == WAIT_OBJECT_0) throw ended();
        try {
            session = std::make_unique<target_session>(target, true);
            break;
        } catch (const ctl_error& e) {
            last_reason = e.what();
        }
        if (GetTickCount64() >= deadline)
            throw ctl_error(process + " did not become measurable within " + number_text(timeout_s) +
                            " s: waited for the DLL to find the game's frame statistics; the last try said: " +
                            last_reason);
        line.show("waiting for the DLL to find the game's frame statistics");
        const stop_reason reason = wait_for_stop(game, 500);
        if (reason == stop_reason::ctrl_c) return nullptr;
        if (reason == stop_reason::game_exited) throw ended();
    }
    // Found: now the frames must move (a game still loading may hold its counter).
    capture_merger frames;
    try {
        {
            auto lock = session->lock();
            session->call(dll_export::record);
        }
        frames.open_window(dump_newest_rows(*session, 64));
        for (;;) {
            line.show("waiting for the game's frames to advance");
            const stop_reason reason = wait_for_stop(game, 500);
            if (reason == stop_reason::ctrl_c) return nullptr;
            if (reason == stop_reason::game_exited) throw ended();
            if (!dump_and_merge(*session, frames, 4096).fresh.empty()) return session;
            if (GetTickCount64() >= deadline)
                throw ctl_error(process + " did not become measurable within " + number_text(timeout_s) +
                                " s: waited for its frames to advance; the frame counter stood still");
        }
    } catch (const ctl_error&) {
        if (WaitForSingleObject(game, 0) == WAIT_OBJECT_0) throw ended();
        throw;
    }
}

// A label as part of a folder name: characters no file name may hold become '_'.
std::wstring file_name_part(const std::wstring& text) {
    std::wstring part = text;
    for (wchar_t& c : part)
        if (c < 32 || std::wstring(L"<>:\"/\\|?*").find(c) != std::wstring::npos) c = L'_';
    while (!part.empty() && (part.back() == L'.' || part.back() == L' ')) part.pop_back();
    return part;
}

// DIR/<label or exe>_<YYYY-MM-DD_HH-MM-SS>/, made new (-2, -3 ... when taken).
std::wstring create_set_folder(const std::string& output, const std::string& label, const std::wstring& exe_name) {
    const std::wstring base = parse_destination(output.empty() ? "." : output).folder;
    SYSTEMTIME local{};
    GetLocalTime(&local);
    std::wstring name = file_name_part(widen(label));
    const std::wstring stem = capture_stem(name.empty() ? exe_name : name, local);
    std::error_code failed;
    std::filesystem::create_directories(std::filesystem::path(base), failed);
    if (failed) throw ctl_error("cannot create the folder '" + narrow(base) + "': " + failed.message());
    for (int n = 1;; ++n) {
        const std::wstring folder = base + (n == 1 ? stem : stem + L"-" + std::to_wstring(n));
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder + L"\\";
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw ctl_error(with_system_error("cannot create the set folder '" + narrow(folder) + "'", GetLastError()));
    }
}

std::string file_name_of(const std::wstring& path) { return narrow(path.substr(path.find_last_of(L"\\/") + 1)); }

// The runs, the set's files and its summary; the exit status.
int run_pass(target_session& session, HANDLE game, const bench_options& options) {
    const game_identity identity = identify(session.process().pid());
    if (count_down(options.warmup_s, game, "warm-up: run 1 of " + std::to_string(options.runs) + " starts") !=
        stop_reason::none) {
        const bool exited = WaitForSingleObject(game, 0) == WAIT_OBJECT_0;
        std::printf("no runs: %s during the warm-up\n", exited ? "the game ended" : "stopped");
        return exited ? exit_game_ended : 0;
    }

    const std::wstring folder = create_set_folder(options.output, options.label, identity.exe_name);
    bench_set set;
    set.folder = narrow(folder);
    set.name = file_name_of(folder.substr(0, folder.size() - 1));
    set.exe_name = narrow(identity.exe_name);
    set.exe_path = narrow(identity.exe_path);
    set.runs_asked = options.runs;
    set.seconds = options.seconds;
    set.warmup_s = options.warmup_s;
    set.between_s = options.between_s;
    set.label = options.label;
    set.comment = options.comment;
    const std::wstring set_file = folder + L"set.json";
    std::printf("set folder: %s\n", set.folder.c_str());
    std::fflush(stdout);

    capture_options as_capture;
    as_capture.seconds = options.seconds;
    as_capture.label = options.label;
    as_capture.comment = options.comment;
    capture_context context{session,           as_capture, identity, {folder, L""}, read_system_info(),
                            game,              options.seconds, {},       {},          0};
    for (int run = 1; run <= options.runs; ++run) {
        if (run > 1) {
            const stop_reason pause = count_down(options.between_s, game,
                                                 "run " + std::to_string(run) + " of " + std::to_string(options.runs) +
                                                     " starts");
            if (pause == stop_reason::ctrl_c) set.ended_by = "ctrl_c";
            if (pause == stop_reason::game_exited) set.ended_by = "game_exited";
            if (pause != stop_reason::none) break;
        }
        context.set = {set.name, run, options.runs};
        context.progress_prefix = "run " + std::to_string(run) + " of " + std::to_string(options.runs);
        context.progress_after_s = (options.runs - run) * (options.seconds + options.between_s);
        capture_outcome outcome;
        try {
            outcome = capture_once(context, true);
        } catch (const ctl_error& e) {
            if (WaitForSingleObject(game, 0) != WAIT_OBJECT_0) throw;
            std::printf("run %d: %s\n", run, e.what());
            set.ended_by = "game_exited";
            break;
        }
        const char* stopped = outcome.reason == stop_reason::ctrl_c        ? "ctrl_c"
                              : outcome.reason == stop_reason::game_exited ? "game_exited"
                                                                           : "time";
        set.runs.push_back(read_bench_run(set.folder, file_name_of(outcome.csv_path),
                                          file_name_of(outcome.json_path), run, stopped));
        // Written after every run, so that whatever ends the pass, the set lists what it holds.
        write_text_file(set_file, set_json(set));
        if (outcome.reason == stop_reason::ctrl_c) set.ended_by = "ctrl_c";
        if (outcome.reason == stop_reason::game_exited) set.ended_by = "game_exited";
        if (outcome.reason != stop_reason::none) break;
    }
    write_text_file(set_file, set_json(set));

    if (set.ended_by == "ctrl_c") std::printf("stopped by Ctrl+C after %zu of %d runs\n", set.runs.size(), options.runs);
    if (set.ended_by == "game_exited")
        std::printf("the game ended during the pass; the %zu runs written are kept\n", set.runs.size());
    std::fputs(set_summary(set).c_str(), stdout);
    std::printf("set.json: %s\n", narrow(set_file).c_str());
    std::fflush(stdout);
    return set.ended_by == "game_exited" ? exit_game_ended : 0;
}

}  // namespace

int run_bench(target_options target, const bench_options& options) {
    install_ctrl_c_handler();
    open_dll_image(target.dll);  // a DLL that cannot serve is named now, not after the ready time-out
    std::unique_ptr<launched_game> launched;
    HANDLE game = nullptr;
    if (!options.launch.empty()) {
        launched = std::make_unique<launched_game>(options.launch);
        target.pid = launched->pid();
        game = launched->handle();
        std::printf("launched %s (process %lu)\n", narrow(launched->exe_path()).c_str(), launched->pid());
    } else {
        if (target.pid == 0) target.pid = find_process_by_name(target.name);
        game = OpenProcess(SYNCHRONIZE, FALSE, target.pid);
        if (!game)
            throw ctl_error(with_system_error("cannot watch process " + std::to_string(target.pid), GetLastError()));
    }
    std::unique_ptr<void, decltype(&CloseHandle)> game_owner(launched ? nullptr : game, CloseHandle);
    std::fflush(stdout);

    int status = 0;
    try {
        std::unique_ptr<target_session> session =
            wait_until_measurable(target, game, options.ready_timeout_s, launched != nullptr);
        if (!session) {
            std::printf("no runs: stopped before the game could be measured\n");
        } else {
            std::printf("process %lu can be measured; %d runs of %s, warm-up %s, %s between\n", target.pid,
                        options.runs, seconds_text(options.seconds).c_str(), seconds_text(options.warmup_s).c_str(),
                        seconds_text(options.between_s).c_str());
            std::fflush(stdout);
            status = run_pass(*session, game, options);
        }
    } catch (const ctl_error&) {
        if (launched) launched->end();  // a game that never became measurable is not left running
        throw;
    }
    if (launched && options.quit) {
        launched->end();
        std::printf("ended the game (--quit)\n");
    }
    return status;
}
