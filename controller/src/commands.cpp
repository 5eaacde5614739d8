#include "commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "capture_summary.h"
#include "ctl_error.h"
#include "output_files.h"
#include "process_lookup.h"
#include "remote_process.h"
#include "target_lock.h"
#include "text_convert.h"

namespace {

DWORD to_ms(double seconds) { return static_cast<DWORD>(std::lround(seconds * 1000.0)); }

// The DLL, the opened target and the DLL's base there once it is loaded.
class target_session {
public:
    explicit target_session(const target_options& options)
        : options_(options),
          dll_(open_dll_image(options.dll)),
          process_(options.pid ? options.pid : find_process_by_name(options.name)) {}

    const dll_image& dll() const { return dll_; }
    remote_process& process() { return process_; }

    std::unique_ptr<target_lock> lock() {
        return std::make_unique<target_lock>(process_.pid(), to_ms(options_.lock_timeout_s));
    }

    // Call only while holding lock().
    void call(dll_export which) {
        if (!base_) base_ = process_.ensure_loaded(dll_, to_ms(options_.call_timeout_s));
        process_.run_thread(base_ + dll_.offset_of(which), 0, to_ms(options_.call_timeout_s), export_name(which));
    }

private:
    target_options options_;
    dll_image dll_;
    remote_process process_;
    std::uintptr_t base_ = 0;
};

std::wstring summary_path(const dll_image& dll) { return dll.folder + L"frame_times.txt"; }
std::wstring record_path(const dll_image& dll) { return dll.folder + L"frame_record.csv"; }

// Waits `seconds`, redrawing one progress line, and fails if the target exits.
void wait_with_progress(remote_process& process, double seconds, const char* label) {
    const ULONGLONG start = GetTickCount64();
    const ULONGLONG total = to_ms(seconds);
    for (;;) {
        const ULONGLONG elapsed = GetTickCount64() - start;
        std::fprintf(stderr, "\r%s %.1f / %.1f s", label, std::fmin(elapsed, total) / 1000.0, total / 1000.0);
        if (elapsed >= total) break;
        if (process.has_exited()) {
            std::fprintf(stderr, "\n");
            throw ctl_error("process " + std::to_string(process.pid()) + " exited during the " + label);
        }
        Sleep(static_cast<DWORD>(std::fmin(250.0, static_cast<double>(total - elapsed))));
    }
    std::fprintf(stderr, "\n");
}

}  // namespace

int run_single_call(const target_options& target, dll_export which) {
    target_session session(target);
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
            std::printf("%s: %s\n", narrow(path).c_str(), read_first_line(path).c_str());
            break;
        }
        case dll_export::record_dump: {
            const std::wstring path = record_path(session.dll());
            remove_output_file(path);
            session.call(which);
            std::printf("%s: %zu rows\n", narrow(path).c_str(), count_csv_rows(path));
            break;
        }
    }
    return 0;
}

int run_measure(const target_options& target, const measure_options& options) {
    target_session session(target);
    const std::wstring path = summary_path(session.dll());
    const long samples = std::max(1L, std::lround(options.rate_hz * options.seconds));
    std::string line;
    {
        // Held throughout, so no other controller's samples or flushes mix in.
        auto lock = session.lock();
        session.call(dll_export::flush);  // drops sums that earlier single samples left
        const ULONGLONG start = GetTickCount64();
        try {
            for (long i = 0; i < samples; ++i) {
                const ULONGLONG due = start + static_cast<ULONGLONG>(std::llround(i * 1000.0 / options.rate_hz));
                const ULONGLONG now = GetTickCount64();
                if (due > now) Sleep(static_cast<DWORD>(due - now));
                session.call(dll_export::sample);
                std::fprintf(stderr, "\rmeasure: sample %ld / %ld", i + 1, samples);
            }
        } catch (const ctl_error&) {
            std::fprintf(stderr, "\n");  // the reason goes on a line of its own
            throw;
        }
        std::fprintf(stderr, "\n");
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

int run_capture(const target_options& target, const capture_options& options) {
    target_session session(target);
    const std::wstring path = record_path(session.dll());
    {
        auto lock = session.lock();
        session.call(dll_export::record);  // a no-op when already recording
    }
    wait_with_progress(session.process(), options.seconds, "capture");
    size_t rows = 0;
    {
        auto lock = session.lock();
        remove_output_file(path);
        session.call(dll_export::record_dump);
        rows = count_csv_rows(path);
    }
    std::printf("%s\n%zu rows\n", narrow(path).c_str(), rows);
    if (rows == 0) throw ctl_error("the recording holds no frames: the DLL could not read the game's frame times");
    std::fputs(capture_summary(narrow(path)).c_str(), stdout);
    return 0;
}
