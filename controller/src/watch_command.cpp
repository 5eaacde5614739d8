// The watch command: a live view of the game's frames, once a second, until
// Ctrl+C or the game's exit.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "capture_merge.h"
#include "capture_stop.h"
#include "commands.h"
#include "ctl_error.h"
#include "ring_dump.h"
#include "target_session.h"

namespace {

struct second_figures {
    std::size_t frames = 0;
    double fps = 0, frame_avg_ms = 0, frame_worst_ms = 0, game_ms = 0, draw_ms = 0, gpu_ms = 0;
};

second_figures figures_of(const std::vector<frame_report::frame_row>& rows) {
    second_figures f;
    f.frames = rows.size();
    if (rows.size() < 2) return f;
    double span = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        span += rows[i].frame_ms;
        f.frame_worst_ms = std::max(f.frame_worst_ms, rows[i].frame_ms);
    }
    const double intervals = static_cast<double>(rows.size() - 1);
    f.frame_avg_ms = span / intervals;
    f.fps = span > 0 ? 1000.0 * intervals / span : 0;
    for (const frame_report::frame_row& row : rows) {
        f.game_ms += row.game_ms / rows.size();
        f.draw_ms += row.draw_ms / rows.size();
        f.gpu_ms += row.gpu_ms / rows.size();
    }
    return f;
}

// The longest of game thread, render thread (draw) and GPU bounds the frame.
const char* limiter(const second_figures& f) {
    if (f.gpu_ms >= f.game_ms && f.gpu_ms >= f.draw_ms) return "GPU";
    return f.game_ms >= f.draw_ms ? "game thread" : "render thread";
}

}  // namespace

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
    capture_merger merger;
    merger.open_window(dump_rows(dump_ring(session), 64));
    const bool console = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR &&
                         GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
    std::vector<frame_report::frame_row> last;  // the previous second's newest row, for the first interval
    for (;;) {
        const stop_reason reason = wait_for_stop(game, 1000);
        if (reason == stop_reason::game_exited) break;
        if (reason == stop_reason::ctrl_c) break;
        std::string text;
        try {
            text = dump_ring(session);
        } catch (const ctl_error&) {
            if (session.process().has_exited()) break;
            throw;
        }
        std::vector<frame_report::frame_row> fresh = merge_dump(merger, text, 4096).fresh;
        if (!last.empty() && !fresh.empty()) fresh.insert(fresh.begin(), last.back());
        if (!fresh.empty()) last = {fresh.back()};
        const second_figures f = figures_of(fresh);
        std::printf("%s%6.1f fps  frame %6.2f ms avg %7.2f worst  game %6.2f  draw %6.2f  GPU %6.2f ms  limited by %-13s%s",
                    console ? "\r" : "", f.fps, f.frame_avg_ms, f.frame_worst_ms, f.game_ms, f.draw_ms, f.gpu_ms,
                    f.frames < 2 ? "-" : limiter(f), console ? "" : "\n");
        std::fflush(stdout);
    }
    if (console) std::printf("\n");
    if (session.process().has_exited()) std::printf("the game ended\n");
    return 0;
}
