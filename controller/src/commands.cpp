#include "commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "ctl_error.h"
#include "output_files.h"
#include "process_lookup.h"
#include "progress_line.h"
#include "remote_process.h"
#include "ring_dump.h"
#include "target_lock.h"
#include "target_session.h"
#include "text_convert.h"

namespace {

std::wstring summary_path(const dll_image& dll) { return dll.folder + L"frame_times.txt"; }
std::wstring record_path(const dll_image& dll) { return dll.folder + L"frame_record.csv"; }

}  // namespace

int run_single_call(const target_options& target, dll_export which) {
    const bool reads_files = which == dll_export::flush || which == dll_export::record_dump;
    target_session session(target, !reads_files);
    const std::string pid = std::to_string(session.process().pid());
    // Output files are read under the lock, before another controller can rewrite them.
    auto lock = session.lock();
    switch (which) {
        case dll_export::sample:
            session.call(which);
            std::printf("sampled process %s\n", pid.c_str());
            break;
        case dll_export::record:
            session.call(which);
            std::printf("recording in process %s\n", pid.c_str());
            break;
        case dll_export::flush: {
            const std::wstring path = summary_path(session.dll());
            remove_output_file(path);
            session.call(which);
            const std::string line = read_first_line(path);
            std::printf("%s: %s\n", narrow(path).c_str(), line.c_str());
            // "ok 0 ..." is a period without samples, not a failure.
            const summary_result result = parse_summary_line(line);
            if (!result.ok && result.values.size() != 6) throw ctl_error("the DLL reports: " + result.error);
            break;
        }
        case dll_export::record_dump: {
            const std::wstring path = record_path(session.dll());
            remove_output_file(path);
            session.call(which);
            std::printf("%s: %zu rows\n", narrow(path).c_str(), dump_rows(read_whole_file(path)).size());
            break;
        }
    }
    return 0;
}

int run_measure(const target_options& target, const measure_options& options) {
    target_session session(target, true);
    const std::wstring path = summary_path(session.dll());
    const long samples = std::max(1L, std::lround(options.rate_hz * options.seconds));
    std::string line;
    {
        // Held throughout, so no other controller's samples or flushes mix in.
        auto lock = session.lock();
        session.call(dll_export::flush);  // drops sums that earlier single samples left
        const ULONGLONG start = GetTickCount64();
        {
            progress_line progress;
            for (long i = 0; i < samples; ++i) {
                const ULONGLONG due = start + static_cast<ULONGLONG>(std::llround(i * 1000.0 / options.rate_hz));
                const ULONGLONG now = GetTickCount64();
                if (due > now) Sleep(static_cast<DWORD>(due - now));
                session.call(dll_export::sample);
                progress.show("measure: sample " + std::to_string(i + 1) + " / " + std::to_string(samples));
            }
            progress.finish();
        }
        remove_output_file(path);
        session.call(dll_export::flush);
        line = read_first_line(path);
    }
    const summary_result result = parse_summary_line(line);
    if (!result.ok) throw ctl_error("the DLL reports: " + result.error);

    // The names of report/README.md's glossary, with the CSV column each is.
    static const char* const labels[6] = {"game thread (game)",
                                          "game thread, critical path (game_cp)",
                                          "render thread (draw)",
                                          "render thread, critical path (draw_cp)",
                                          "RHI thread (rhit)",
                                          "GPU (gpu)"};
    std::printf("%lu samples averaged (%s)\n", result.count, narrow(path).c_str());
    for (int i = 0; i < 6; ++i) std::printf("%-38s %10s ms\n", labels[i], result.values[i].c_str());
    return 0;
}
