// The rows of frame_record.csv, from a ring and the clock readings of one dump.
#pragma once
#include <cstdint>
#include <cstdio>

#include "frame_ring.h"

struct dump_clock {
    int64_t frequency;   // QueryPerformanceFrequency
    int64_t now;         // QueryPerformanceCounter, read after it
    int32_t clock_ms;    // the C runtime's clock(), read last
};

// Lines end in CR LF of their own: the file is opened in binary mode.
extern const char dump_header[];

// Writes one row per entry from first_dumped_entry(end) to end - 1, oldest
// first: clock in seconds since the process started, the interval from the
// previous row in ms (0 on the first row), then the six values.
void write_dump_rows(FILE* file, const ring_entry* ring, int64_t end, const dump_clock& clock);
