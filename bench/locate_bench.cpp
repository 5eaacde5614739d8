// Times the signature locator over the .text of real compiled code, against
// one memchr pass over the same number of bytes, and checks it finds nothing
// there and exactly the spliced-in routine. Runs natively: it only needs the
// pure matching code. Usage: locate_bench ROUTINE_EXE LABEL FILE...
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "draw_stat_signature.h"
#include "pe_text.h"
#include "signature_locator.h"

namespace {

using sections_t = std::vector<std::vector<uint8_t>>;
using bench_clock = std::chrono::steady_clock;

double seconds_since(bench_clock::time_point start) {
    return std::chrono::duration<double>(bench_clock::now() - start).count();
}

// Best of a few passes: the lowest time is the one least disturbed by the
// other work on the machine.
template <class F>
double best_time(F pass) {
    double best = 1e30;
    for (int r = 0; r < 5; ++r) {
        const auto start = bench_clock::now();
        pass();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

int scan_all(const sections_t& sections) {
    int matches = 0;
    for (const auto& s : sections) {
        const uint8_t* match = nullptr;
        matches += count_signature_matches(s.data(), static_cast<uint32_t>(s.size()), &match);
    }
    return matches;
}

bool find_routine(const char* exe, std::vector<uint8_t>& routine) {
    sections_t text;
    if (!read_text_sections(exe, text)) return false;
    for (const auto& s : text) {
        const uint8_t* match = nullptr;
        if (count_signature_matches(s.data(), static_cast<uint32_t>(s.size()), &match) == 1) {
            routine.assign(match, match + draw_stat_signature_size);
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: locate_bench ROUTINE_EXE LABEL FILE...\n");
        return 2;
    }
    std::vector<uint8_t> routine;
    if (!find_routine(argv[1], routine)) {
        std::fprintf(stderr, "locate_bench: no routine in %s\n", argv[1]);
        return 1;
    }
    sections_t sections;
    int files = 0;
    for (int i = 3; i < argc; ++i) files += read_text_sections(argv[i], sections) ? 1 : 0;
    size_t bytes = 0, candidates = 0;
    for (const auto& s : sections) {
        bytes += s.size();
        for (uint8_t b : s) candidates += b == 0xC5;
    }
    const double mb = bytes / 1e6;

    volatile int sink = 0;
    int false_matches = 0;
    const double locate_s = best_time([&] { sink = false_matches = scan_all(sections); });
    // The floor: one memchr over as many bytes, for a byte that is not there
    // (zeroed copies of the same sizes, so the memory traffic is the same).
    sections_t zeros;
    for (const auto& s : sections) zeros.emplace_back(s.size(), 0);
    const double memchr_s = best_time([&] {
        for (const auto& z : zeros) sink = sink + (std::memchr(z.data(), 0xC5, z.size()) != nullptr);
    });

    // Splice the stand-in's routine at random places: found exactly once, there.
    std::mt19937_64 rng(12345);
    const int trials = 200;
    int found_right = 0;
    double spliced_s = 0;
    for (int t = 0; t < trials; ++t) {
        auto& s = sections[rng() % sections.size()];
        if (s.size() < routine.size()) { --t; continue; }
        const size_t at = rng() % (s.size() - routine.size() + 1);
        std::vector<uint8_t> saved(s.begin() + at, s.begin() + at + routine.size());
        std::memcpy(s.data() + at, routine.data(), routine.size());
        const uint8_t* match = nullptr;
        const auto start = bench_clock::now();
        const int count = count_signature_matches(s.data(), static_cast<uint32_t>(s.size()), &match);
        spliced_s += seconds_since(start);
        found_right += count == 1 && match == s.data() + at;
        std::memcpy(s.data() + at, saved.data(), saved.size());
    }

    std::printf("| %s | %d files, %zu .text sections | %.1f MB | %.0f | %d | %d / %d | %.0f MB/s | %.0f MB/s | %.2f |\n",
                argv[2], files, sections.size(), mb, candidates / mb, false_matches, found_right, trials,
                mb / locate_s, mb / memchr_s, locate_s / memchr_s);
    (void)spliced_s;
    return 0;
}
