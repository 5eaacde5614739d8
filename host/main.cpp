// The stand-in game: a frame loop whose engine keeps the cycle counts that its
// stat routine draws, paced at a chosen rate with reproducible values.
#include <windows.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine_state.h"
#include "frame_values.h"
#include "rhi.h"
#include "scripted_calls.h"

namespace {

struct options {
    double fps = 60.0;
    double seconds = 5.0;
    uint64_t frames = 0;
    value_pattern pattern = value_pattern::ramp;
    double seconds_per_cycle = 1.0 / 3.0e9;
    bool null_rhi = false;
    gpu_fault_mode gpu_fault = gpu_fault_mode::none;
    uint32_t gpu_fault_every = 1;
    std::string truth_path;
    int64_t stat_every = -1;
    std::string dll_path;
    std::vector<std::string> calls;
    std::string unreadable;
    uint64_t unreadable_every = 0;
    uint64_t rhi_every = 0;
    uint64_t seconds_per_cycle_every = 0;
    bool quiet = false;
    bool print_addresses = false;
    std::vector<frame_phase> phases;
    uint64_t phase_frames = 100;
    bool mark_frames = false;
    std::string long_frames;
    int exit_code = 0;
};

struct frame_window {
    uint64_t begin = 0, end = 0;
    bool contains(uint64_t n) const { return n >= begin && n < end; }
};

// "N:F[,F...]": every N-th frame lasts F periods, the factors taken in turn.
bool parse_long_frames(const std::string& text, uint64_t& every, std::vector<double>& factors) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    char* end = nullptr;
    every = std::strtoull(text.c_str(), &end, 10);
    if (end != text.c_str() + colon || every == 0) return false;
    const char* at = text.c_str() + colon + 1;
    for (;;) {
        const double f = std::strtod(at, &end);
        if (end == at || !(f >= 1.0 && f <= 100.0)) return false;
        factors.push_back(f);
        if (*end == 0) return true;
        if (*end != ',') return false;
        at = end + 1;
    }
}

bool parse_window(const std::string& text, frame_window& out) {
    unsigned long long a = 0, b = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%llu:%llu%c", &a, &b, &tail) != 2 || b <= a) return false;
    out = {a, b};
    return true;
}

int64_t qpc_now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

void wait_until(int64_t deadline, int64_t ticks_per_ms) {
    for (;;) {
        int64_t left = deadline - qpc_now();
        if (left <= 0) return;
        if (left > 2 * ticks_per_ms) Sleep(1);
        else SwitchToThread();
    }
}

void set_counts_readable(bool readable) {
    DWORD old = 0;
    VirtualProtect(&g_stat_cycles, sizeof g_stat_cycles, readable ? PAGE_READWRITE : PAGE_NOACCESS,
                   &old);
}

value_pattern g_pattern;
std::vector<frame_phase> g_phases;
uint64_t g_phase_frames = 1;
double g_period_ms = 0;
double g_phase_seconds_per_cycle = 1;
volatile uint64_t g_frame;  // read by the query hook on the caller's thread
bool g_mark_frames = false;
uint64_t g_long_every = 0;
std::vector<double> g_long_factors;

// How many periods frame n lasts, from the previous frame's end to its own.
double length_of(uint64_t n) {
    if (!g_long_every || n == 0 || n % g_long_every) return 1.0;
    return g_long_factors[(n / g_long_every - 1) % g_long_factors.size()];
}

frame_phase phase_of(uint64_t n) { return g_phases[n / g_phase_frames % g_phases.size()]; }

frame_counts counts_of(uint64_t n) {
    frame_counts c;
    if (g_phases.empty()) {
        c = counts_for_frame(g_pattern, n);
    } else {
        c = counts_for_phase(phase_of(n), g_period_ms, g_phase_seconds_per_cycle);
        // A game count no frame of the last thousand shares: the recorder tells
        // frames apart by it, so it then sees a new frame however many it
        // missed. A thousand cycles are a third of a microsecond, too little
        // to show in the figures' hundredths of a millisecond.
        c.game += static_cast<uint32_t>(n % 1000);
    }
    const double cycles_per_ms = 1.0 / (g_phase_seconds_per_cycle * 1000.0);
    if (g_mark_frames) {
        // The frame number in hundredths of a millisecond, as the dump prints them.
        const auto hundredth = static_cast<uint32_t>(0.01 * cycles_per_ms + 0.5);
        c.game_cp += static_cast<uint32_t>(n % 100) * hundredth;
        c.draw_cp += static_cast<uint32_t>(n / 100 % 100) * hundredth;
    }
    // A long frame: its largest stage took the extra time.
    const double extra_ms = (length_of(n) - 1.0) * g_period_ms;
    if (extra_ms > 0) {
        uint32_t& largest = c.gpu >= c.draw && c.gpu >= c.game ? c.gpu : c.draw >= c.game ? c.draw : c.game;
        largest += static_cast<uint32_t>(extra_ms * cycles_per_ms);
    }
    return c;
}

// The next frame's figures, written in the game's order (the game count last).
void write_frame(uint64_t n) {
    const frame_counts c = counts_of(n);
    g_stat_cycles.game_cp = c.game_cp;
    g_stat_cycles.draw = c.draw;
    g_stat_cycles.draw_cp = c.draw_cp;
    g_stat_cycles.rhit = c.rhit;
    rhi_set_gpu_cycles(c.gpu);
    // The compiler may otherwise move the plain stores above past this one.
    std::atomic_signal_fence(std::memory_order_release);
    *static_cast<volatile uint32_t*>(&g_stat_cycles.game) = c.game;  // last: a new game count marks the new frame
}

void write_next_frame() { write_frame(g_frame + 1); }

void print_engine_addresses() {
    const auto base = reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
    auto rva = [base](const void* p) { return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p) - base); };
    std::printf("seconds_per_cycle 0x%llx\n", rva(&g_seconds_per_cycle));
    std::printf("game 0x%llx\ngame_cp 0x%llx\ndraw 0x%llx\ndraw_cp 0x%llx\nrhit 0x%llx\n",
                rva(&g_stat_cycles.game), rva(&g_stat_cycles.game_cp), rva(&g_stat_cycles.draw),
                rva(&g_stat_cycles.draw_cp), rva(&g_stat_cycles.rhit));
    std::printf("rhi_holder 0x%llx\nrhi_slot 0x%x\n", rva(&g_rhi), static_cast<unsigned>(RHI_GPU_SLOT));
}

}  // namespace

#ifdef STAND_IN_TWICE
extern "C" void draw_stat_again();
#endif

int main(int argc, char** argv) {
    options opt;
    CLI::App app{"Stand-in game: a frame loop with engine statistics for frame_times to find and read."};
    app.add_option("--fps", opt.fps, "frames per second")->check(CLI::Range(1.0, 5000.0));
    app.add_option("--seconds", opt.seconds, "run length in seconds (0: until closed)")
        ->check(CLI::Range(0.0, 86400.0));
    app.add_option("--frames", opt.frames, "run length in frames (overrides --seconds)");
    const std::map<std::string, value_pattern> patterns{{"ramp", value_pattern::ramp},
                                                        {"constant", value_pattern::constant}};
    app.add_option("--pattern", opt.pattern, "engine values: ramp (changes every frame) or constant")
        ->transform(CLI::CheckedTransformer(patterns));
    app.add_option("--seconds-per-cycle", opt.seconds_per_cycle, "length of one engine cycle");
    app.add_flag("--null-rhi", opt.null_rhi, "leave the RHI pointer null");
    app.add_option("--gpu-fault", opt.gpu_fault,
                   "none, raise (the GPU-time query raises an exception), invalid-table or advance (the query writes the "
                   "next frame's figures before it answers)")
        ->transform(CLI::CheckedTransformer(std::map<std::string, gpu_fault_mode>{
            {"none", gpu_fault_mode::none}, {"raise", gpu_fault_mode::raise},
            {"invalid-table", gpu_fault_mode::invalid_table}, {"advance", gpu_fault_mode::advance}}));
    app.add_option("--gpu-fault-every", opt.gpu_fault_every, "with raise or advance: every n-th query")
        ->check(CLI::Range(1u, 1000000u));
    app.add_option("--truth", opt.truth_path, "write the ground-truth log (one line per frame) here");
    app.add_option("--stat-every", opt.stat_every, "draw the stat line every n frames (0: never; default: once a second)")
        ->check(CLI::Range(int64_t{0}, int64_t{1} << 40));
    app.add_option("--dll", opt.dll_path, "load this frame_times DLL at start");
    app.add_option("--call", opt.calls,
                   "FRAME[-LAST]:EXPORT, call the DLL's export (sample, flush, record, record_dump) at those frames");
    app.add_option("--unreadable", opt.unreadable, "FIRST:END, the cycle counts' page is unreadable for these frames");
    app.add_option("--unreadable-every", opt.unreadable_every,
                   "N, the counts' page is readable for N frames, then unreadable for N, and so on")
        ->check(CLI::PositiveNumber);
    app.add_option("--rhi-every", opt.rhi_every,
                   "N, every N frames the RHI pointer moves on: the working object, null, an object with an "
                   "invalid table, again")
        ->check(CLI::PositiveNumber);
    app.add_option("--seconds-per-cycle-every", opt.seconds_per_cycle_every,
                   "N, every N frames the seconds per cycle move on: the set value, 0, NaN, again")
        ->check(CLI::PositiveNumber);
    app.add_flag("--quiet", opt.quiet, "no stat lines");
    app.add_option("--phases", opt.phases,
                   "cycle the engine's figures through these phases: game, draw, gpu (that stage takes 95 % of the "
                   "frame) or cap (the largest stage 55 %, then idle until the frame's deadline); the truth log "
                   "then names each frame's limiter")
        ->delimiter(',')
        ->transform(CLI::CheckedTransformer(std::map<std::string, frame_phase>{
            {"game", frame_phase::game_bound}, {"draw", frame_phase::draw_bound},
            {"gpu", frame_phase::gpu_bound}, {"cap", frame_phase::capped}}));
    app.add_option("--phase-frames", opt.phase_frames, "frames per phase")->check(CLI::PositiveNumber);
    app.add_flag("--mark-frames", opt.mark_frames,
                 "add the frame number to game_cp (n mod 100) and draw_cp (n / 100 mod 100) in hundredths of a "
                 "millisecond, so that every frame's figures differ from its neighbours'");
    app.add_option("--long-frames", opt.long_frames,
                   "N:F[,F...], every N-th frame lasts F periods (the factors in turn), its largest stage taking the "
                   "extra time");
    app.add_option("--exit-code", opt.exit_code, "the status to exit with after the last frame")
        ->check(CLI::Range(0, 255));
    app.add_flag("--print-addresses", opt.print_addresses,
                 "print where the engine globals lie (offsets from the image base) and the GPU-time slot, then exit");
    CLI11_PARSE(app, argc, argv);

    if (opt.print_addresses) {
        print_engine_addresses();
        return 0;
    }

    frame_window unreadable;
    if (!opt.unreadable.empty() && !parse_window(opt.unreadable, unreadable)) {
        std::fprintf(stderr, "stand_in_game: --unreadable wants FIRST:END with END > FIRST, got '%s'\n",
                     opt.unreadable.c_str());
        return 2;
    }
    if (!opt.long_frames.empty() && !parse_long_frames(opt.long_frames, g_long_every, g_long_factors)) {
        std::fprintf(stderr, "stand_in_game: --long-frames wants N:F[,F...] with N > 0 and each F from 1 to 100, got '%s'\n",
                     opt.long_frames.c_str());
        return 2;
    }
    g_mark_frames = opt.mark_frames;
    scripted_calls script;
    std::string error;
    if (!opt.calls.empty() && opt.dll_path.empty()) error = "--call needs --dll";
    if (!error.empty() || !script.parse(opt.calls, error) ||
        (!opt.dll_path.empty() && !script.load(opt.dll_path, error))) {
        std::fprintf(stderr, "stand_in_game: %s\n", error.c_str());
        return 2;
    }

    FILE* truth = nullptr;
    if (!opt.truth_path.empty()) {
        truth = std::fopen(opt.truth_path.c_str(), "wb");
        if (!truth) {
            std::fprintf(stderr, "stand_in_game: cannot write the truth log '%s'\n", opt.truth_path.c_str());
            return 2;
        }
        std::setvbuf(truth, nullptr, _IOFBF, 1 << 20);
    }

    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    g_seconds_per_cycle = opt.seconds_per_cycle;
    rhi_init(!opt.null_rhi);
    rhi_set_fault(opt.gpu_fault, opt.gpu_fault_every);
    g_pattern = opt.pattern;
    g_phases = opt.phases;
    g_phase_frames = opt.phase_frames;
    g_period_ms = 1000.0 / opt.fps;
    g_phase_seconds_per_cycle = opt.seconds_per_cycle;
    rhi_on_query(write_next_frame);
    if (truth)
        std::fprintf(truth, "# qpc_frequency=%lld seconds_per_cycle=%.17g\nframe,qpc,game,game_cp,draw,draw_cp,rhit,gpu%s\n",
                     static_cast<long long>(freq.QuadPart), opt.seconds_per_cycle, g_phases.empty() ? "" : ",limiter");

    const uint64_t frames = opt.frames ? opt.frames
                            : opt.seconds > 0 ? static_cast<uint64_t>(opt.seconds * opt.fps + 0.5)
                                              : UINT64_MAX;
    int64_t stat_every = opt.stat_every >= 0 ? opt.stat_every : static_cast<int64_t>(opt.fps + 0.5);
    // The stat routine itself would run into a faulting GPU query or a bad slot.
    if (opt.quiet || opt.gpu_fault != gpu_fault_mode::none || RHI_GPU_SLOT % 8 != 0 || opt.rhi_every ||
        opt.seconds_per_cycle_every)
        stat_every = 0;
#ifdef STAND_IN_TWICE
    if (stat_every) draw_stat_again();
#endif

    const double period = static_cast<double>(freq.QuadPart) / opt.fps;
    const int64_t ticks_per_ms = freq.QuadPart / 1000;
    const int64_t start = qpc_now();
    // The log is flushed about ten times a second: a stand-in ended from
    // outside leaves every frame but its last tenth of a second.
    int64_t truth_flushed = start;
    bool counts_readable = true;
    double extra_periods = 0;  // what long frames added to the schedule
    for (uint64_t n = 0; n < frames; ++n) {
        extra_periods += length_of(n) - 1.0;
        wait_until(start + static_cast<int64_t>((static_cast<double>(n) + extra_periods) * period), ticks_per_ms);
        // The phases of each cycling fault, from the frame number alone.
        const bool readable = !unreadable.contains(n) && !(opt.unreadable_every && n / opt.unreadable_every % 2);
        if (opt.rhi_every) rhi_select(static_cast<int>(n / opt.rhi_every % 3));
        if (opt.seconds_per_cycle_every) {
            const double values[3] = {opt.seconds_per_cycle, 0.0, std::nan("")};
            g_seconds_per_cycle = values[n / opt.seconds_per_cycle_every % 3];
        }
        if (readable != counts_readable) set_counts_readable(counts_readable = readable);
        if (readable) {
            const frame_counts c = counts_of(n);
            g_frame = n;
            write_frame(n);
            if (truth)
                std::fprintf(truth, "%llu,%lld,%u,%u,%u,%u,%u,%u%s%s\n", static_cast<unsigned long long>(n),
                             static_cast<long long>(qpc_now()), c.game, c.game_cp, c.draw, c.draw_cp,
                             c.rhit, c.gpu, g_phases.empty() ? "" : ",", g_phases.empty() ? "" : phase_limiter(phase_of(n)));
            if (truth && qpc_now() - truth_flushed > freq.QuadPart / 10) {
                std::fflush(truth);
                truth_flushed = qpc_now();
            }
            if (stat_every && n % stat_every == 0) draw_stat();
        }
        script.run_frame(n);
    }
    if (!counts_readable) set_counts_readable(true);
    if (truth) std::fclose(truth);
    return opt.exit_code;
}
