// A full ring of 65536 rows dumped with write_dump_rows, against the floor of
// writing the same bytes with one fwrite; and whether std::to_chars with a
// precision gives the same digits as the C runtime's printf.
// Usage: bench_dump DIR (scratch files go there).
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dump_rows.h"

namespace {

double now_s() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / f.QuadPart;
}

std::string read_all(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    return bytes;
}

// Counts values whose printf and to_chars digits differ at that precision.
int compare_digits(const std::vector<double>& values, int precision) {
    int differ = 0;
    char a[64], b[64];
    for (double v : values) {
        std::snprintf(a, sizeof a, "%.*f", precision, v);
        const auto r = std::to_chars(b, b + sizeof b - 1, v, std::chars_format::fixed, precision);
        *r.ptr = '\0';
        differ += std::strcmp(a, b) != 0;
    }
    return differ;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = argv[1];
    // A full ring as the recorder leaves it after 144 fps for a while.
    std::vector<ring_entry> ring(ring_capacity);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ms(0.0f, 40.0f);
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    const int64_t end = 3 * int64_t(ring_capacity) + 123;  // wrapped: all slots live
    int64_t t = 5000000000;
    for (int64_t i = first_dumped_entry(end); i < end; ++i) {
        t += freq.QuadPart / 144 + rng() % 2000;
        ring[ring_slot(i)].qpc_ticks = t;
        for (float& v : ring[ring_slot(i)].values) v = ms(rng);
    }
    const dump_clock clock{freq.QuadPart, t + 1000, 123456};

    const std::string dump_path = dir + "\\dump.csv", floor_path = dir + "\\floor.csv";
    double dump_best = 1e30, floor_best = 1e30;
    for (int r = 0; r < 5; ++r) {
        const double start = now_s();
        FILE* f = std::fopen(dump_path.c_str(), "wb");  // as the DLL opens it
        std::fputs(dump_header, f);
        write_dump_rows(f, ring.data(), end, clock);
        std::fclose(f);
        dump_best = std::min(dump_best, now_s() - start);
    }
    const std::string bytes = read_all(dump_path);
    for (int r = 0; r < 5; ++r) {
        const double start = now_s();
        FILE* f = std::fopen(floor_path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        floor_best = std::min(floor_best, now_s() - start);
    }
    std::printf("dump_ms %.2f floor_ms %.2f ratio %.2f bytes %zu rows %u\n", dump_best * 1e3, floor_best * 1e3,
                dump_best / floor_best, bytes.size(), ring_capacity);

    // Digits: the dump's values (floats at %.2f), clock values at %.4f, and
    // halfway-looking decimals that a naive conversion rounds the wrong way.
    std::vector<double> floats, clocks, halves;
    for (int i = 0; i < 1000000; ++i) {
        floats.push_back(static_cast<double>(ms(rng)));
        clocks.push_back(std::uniform_real_distribution<double>(0.0, 100000.0)(rng));
        halves.push_back((rng() % 2000000) / 1000.0 + 0.005);
    }
    std::printf("to_chars_differs floats_2=%d/%zu clocks_4=%d/%zu halfway_2=%d/%zu\n", compare_digits(floats, 2),
                floats.size(), compare_digits(clocks, 4), clocks.size(), compare_digits(halves, 2), halves.size());
    return 0;
}
