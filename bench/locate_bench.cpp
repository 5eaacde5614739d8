// Times the locator's scan over the .text of real third-party binaries against
// one memchr pass over as many bytes, with the C runtime the build links (the
// DLL's own under Wine, glibc natively); checks that it agrees with the plain
// memchr scan, finds nothing there, and finds the stand-in's routine spliced in
// at random places exactly once, at its place.
// Usage: locate_bench WHERE ROUTINE_EXE FILE...   (prints markdown table rows)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "draw_stat_signature.h"
#include "pe_text.h"
#include "plain_signature_scan.h"
#include "signature_locator.h"

namespace {

using sections_t = std::vector<std::vector<uint8_t>>;
using bench_clock = std::chrono::steady_clock;

struct corpus_file {
    std::string name;
    sections_t sections;
    size_t bytes = 0;
    size_t c5 = 0;
};

// Best of several passes: the lowest time is the one least disturbed by the
// other work on the machine.
template <class F>
double best_time(int passes, F pass) {
    double best = 1e30;
    for (int r = 0; r < passes; ++r) {
        const auto start = bench_clock::now();
        pass();
        best = std::min(best, std::chrono::duration<double>(bench_clock::now() - start).count());
    }
    return best;
}

volatile size_t sink;

struct timings {
    double locator, plain, memchr;
};

// The three scans over the same sections, interleaved pass by pass so that a
// burst of load elsewhere hits all of them alike. memchr looks for a byte that
// is not there in zeroed copies of the same sizes: one full pass.
timings time_scans(const std::vector<const sections_t*>& sets, int passes) {
    sections_t zeros;
    for (const sections_t* set : sets)
        for (const auto& s : *set) zeros.emplace_back(s.size(), 0);
    timings best{1e30, 1e30, 1e30};
    for (int r = 0; r < passes; ++r) {
        best.locator = std::min(best.locator, best_time(1, [&] {
            for (const sections_t* set : sets)
                for (const auto& s : *set) {
                    const uint8_t* match = nullptr;
                    sink = sink + count_signature_matches(s.data(), static_cast<uint32_t>(s.size()), &match);
                }
        }));
        best.plain = std::min(best.plain, best_time(1, [&] {
            for (const sections_t* set : sets)
                for (const auto& s : *set) {
                    const uint8_t* match = nullptr;
                    sink = sink + plain_signature_scan(s.data(), static_cast<uint32_t>(s.size()), &match);
                }
        }));
        best.memchr = std::min(best.memchr, best_time(1, [&] {
            for (const auto& z : zeros) sink = sink + (std::memchr(z.data(), 0xC5, z.size()) != nullptr);
        }));
    }
    return best;
}

bool find_routine(const char* exe, std::vector<uint8_t>& routine) {
    sections_t text;
    if (!read_text_sections(exe, text)) return false;
    for (const auto& s : text) {
        const uint8_t* match = nullptr;
        if (plain_signature_scan(s.data(), static_cast<uint32_t>(s.size()), &match) == 1) {
            routine.assign(match, match + draw_stat_signature_size);
            return true;
        }
    }
    return false;
}

std::string base_name(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: locate_bench WHERE ROUTINE_EXE FILE...\n");
        return 2;
    }
    const std::string where = argv[1];
    std::vector<uint8_t> routine;
    if (!find_routine(argv[2], routine)) {
        std::fprintf(stderr, "locate_bench: no routine in %s\n", argv[2]);
        return 1;
    }
    std::vector<corpus_file> files;
    for (int i = 3; i < argc; ++i) {
        corpus_file f;
        f.name = base_name(argv[i]);
        if (!read_text_sections(argv[i], f.sections) || f.sections.empty()) {
            std::fprintf(stderr, "locate_bench: no .text in %s\n", argv[i]);
            return 1;
        }
        for (const auto& s : f.sections) {
            f.bytes += s.size();
            f.c5 += static_cast<size_t>(std::count(s.begin(), s.end(), uint8_t{0xC5}));
        }
        files.push_back(std::move(f));
    }

    // Same outcome as the plain scan on every section, and no match at all.
    int false_matches = 0, disagreements = 0;
    size_t bytes = 0, c5 = 0;
    std::vector<const sections_t*> all;
    for (const auto& f : files) {
        bytes += f.bytes;
        c5 += f.c5;
        all.push_back(&f.sections);
        for (const auto& s : f.sections) {
            const uint8_t *ours = nullptr, *plain = nullptr;
            const int count = count_signature_matches(s.data(), static_cast<uint32_t>(s.size()), &ours);
            disagreements += count != plain_signature_scan(s.data(), static_cast<uint32_t>(s.size()), &plain) ||
                             ours != plain;
            false_matches += count;
        }
    }

    // The routine spliced at random places: found once, there, every time.
    std::mt19937_64 rng(12345);
    const int trials = 400;
    int found_right = 0;
    for (int t = 0; t < trials; ++t) {
        auto& set = files[rng() % files.size()].sections;
        auto& s = set[rng() % set.size()];
        if (s.size() < routine.size()) {
            --t;
            continue;
        }
        const size_t at = rng() % (s.size() - routine.size() + 1);
        std::vector<uint8_t> saved(s.begin() + at, s.begin() + at + routine.size());
        std::memcpy(s.data() + at, routine.data(), routine.size());
        const uint8_t* match = nullptr;
        found_right += count_signature_matches(s.data(), static_cast<uint32_t>(s.size()), &match) == 1 &&
                       match == s.data() + at;
        std::memcpy(s.data() + at, saved.data(), saved.size());
    }

    const auto densest = std::max_element(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return a.c5 * 1.0 / a.bytes < b.c5 * 1.0 / b.bytes;
    });
    const timings whole = time_scans(all, 5);
    const timings dense = time_scans({&densest->sections}, 15);
    auto row = [&](const std::string& what, size_t n_bytes, size_t n_c5, const timings& t, double goal) {
        const double mb = n_bytes / 1e6, ratio = t.locator / t.memchr;
        std::printf("| %s | %s | %.1f MB | %.0f | %.0f MB/s | %.0f MB/s | %.0f MB/s | %.2f | %.2f | %.1f | %s |\n",
                    what.c_str(), where.c_str(), mb, n_c5 / mb, mb / t.locator, mb / t.plain, mb / t.memchr,
                    t.plain / t.memchr, ratio, goal, ratio <= goal ? "met" : "missed");
    };
    row("whole set, " + std::to_string(files.size()) + " files", bytes, c5, whole, 1.3);
    row("densest: " + densest->name, densest->bytes, densest->c5, dense, 3.0);
    std::printf("CHECK %s false_matches=%d disagreements_with_plain_scan=%d spliced_found_once_at_place=%d/%d\n",
                where.c_str(), false_matches, disagreements, found_right, trials);
    return 0;
}
