// A full ring of 65536 rows dumped as the DLL dumps it, against the floor of
// writing the same bytes with one fwrite, runs interleaved, best of several.
// Prints markdown table rows. Usage: bench_dump DIR (scratch files go there).
#include <windows.h>

#include <algorithm>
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

struct timing {
    double wall = 1e30;
    template <class F>
    void take(F run) {
        const double start = now_s();
        run();
        wall = std::min(wall, now_s() - start);
    }
};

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
    auto dump = [&] {
        FILE* f = std::fopen(dump_path.c_str(), "wb");  // as the DLL opens it
        std::fputs(dump_header, f);
        write_dump_rows(f, ring.data(), end, clock);
        std::fclose(f);
    };
    dump();
    const std::string bytes = read_all(dump_path);
    timing dumped, rows, floor;
    for (int r = 0; r < 15; ++r) {
        dumped.take(dump);
        // The rows alone: formatted and handed to the runtime, no file behind.
        rows.take([&] {
            FILE* nul = std::fopen("NUL", "wb");
            write_dump_rows(nul, ring.data(), end, clock);
            std::fclose(nul);
        });
        floor.take([&] {
            FILE* f = std::fopen(floor_path.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        });
    }
    const double goal = 3.0;
    const double ratio = dumped.wall / floor.wall;
    std::printf("| %u rows, %.2f MB | %.2f ms | %.2f ms | %.2f ms | %.2f | %.0f | %s |\n", ring_capacity,
                bytes.size() / 1e6, dumped.wall * 1e3, rows.wall * 1e3, floor.wall * 1e3, ratio, goal,
                ratio <= goal ? "met" : "missed");
    return 0;
}
