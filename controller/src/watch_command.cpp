// The watch command: a live view of the game's frames, once a second, until
// Ctrl+C or the game's exit.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "capture_merge.h"
#include "capture_stop.h"
#include "commands.h"
#include "ctl_error.h"
#include "live_figures.h"
#include "poll_probe.h"
#include "progress_line.h"
#include "ring_dump.h"
#include "target_session.h"

int run_watch(const target_options& target) {
    install_ctrl_c_handler();
    target_session session(target, true);
    HANDLE game = OpenProcess(SYNCHRONIZE, FALSE, session.process().pid());
    if (!game) throw ctl_error(with_system_error("cannot watch the process", GetLastError()));
    std::unique_ptr<void, decltype(&CloseHandle)> game_owner(game, CloseHandle);
    {
        auto lock = session.lock();
        session.call(dll_export::record);
    }
    // The recorder's period between polls on this machine, for the figures' health.
    const double poll_period_ms = probe_poll_period().figures.median_ms;
    capture_merger merger;
    merger.open_window(dump_newest_rows(session, 64));
    const bool console = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR &&
                         GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
    std::vector<frame_report::frame_row> last;  // the previous second's newest row, for the first interval
    std::size_t shown_length = 0;
    for (;;) {
        const stop_reason reason = wait_for_stop(game, 1000);
        if (reason == stop_reason::game_exited) break;
        if (reason == stop_reason::ctrl_c) break;
        std::vector<frame_report::frame_row> fresh;
        try {
            fresh = dump_and_merge(session, merger, 4096).fresh;
        } catch (const ctl_error&) {
            if (session.process().has_exited()) break;
            throw;
        }
        if (!last.empty() && !fresh.empty()) fresh.insert(fresh.begin(), last.back());
        if (!fresh.empty()) last = {fresh.back()};
        // The report's own rules: its limiter verdict and its health warnings.
        const live_figures f = live_figures_of(fresh, poll_period_ms);
        char figures[200];
        std::snprintf(figures, sizeof figures,
                      "%6.1f fps  frame %6.2f ms avg %7.2f worst  game %6.2f  draw %6.2f  GPU %6.2f ms  limited by %s",
                      f.fps, f.frame_avg_ms, f.frame_worst_ms, f.game_ms, f.draw_ms, f.gpu_ms, f.limiter.c_str());
        std::string line = figures;
        if (f.intervals > 0 && f.limiter != "-") line += " " + std::to_string(static_cast<int>(f.limiter_pct + 0.5)) + "%";
        line += warnings_suffix(f);
        if (console && line.size() >= console_columns(GetStdHandle(STD_OUTPUT_HANDLE))) {
            // A line that wraps cannot be redrawn: it is written whole, each second.
            std::printf("%s%s\n", shown_length ? "\n" : "", line.c_str());
            shown_length = 0;
        } else if (console) {
            // Spaces wipe what a longer line before left.
            const std::size_t wipe = shown_length > line.size() ? shown_length - line.size() : 0;
            std::printf("\r%s%*s", line.c_str(), static_cast<int>(wipe), "");
            shown_length = line.size();
        } else {
            std::printf("%s\n", line.c_str());
        }
        std::fflush(stdout);
    }
    if (console && shown_length) std::printf("\n");
    if (session.process().has_exited()) std::printf("the game ended\n");
    return 0;
}
