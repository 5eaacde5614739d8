// The averaged measurement: sample adds one snapshot, flush writes the
// averages (or why location failed) to frame_times.txt and starts anew.
// sample and flush must not run at the same time.
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "frame_stats.h"
#include "locate.h"
#include "output_dir.h"
#include "summary_line.h"

uint32_t summary_count;
double summary_sums[stat_count];

extern "C" DWORD WINAPI pellvar_frame_times_sample(LPVOID) {
    ensure_located();
    if (locate_status != locate_ready) return 0;
    frame_stats stats;
    if (!read_frame_stats(&stats)) return 0;
    ++summary_count;
    for (int i = 0; i < stat_count; ++i) summary_sums[i] += stats.ms[i];
    return 0;
}

extern "C" DWORD WINAPI pellvar_frame_times_flush(LPVOID) {
    ensure_located();
    if (FILE* file = open_output_file("frame_times.txt", "w")) {
        write_summary_line(file, locate_status == locate_ready, summary_count, summary_sums, locate_error);
        std::fclose(file);
    }
    summary_count = 0;
    for (double& sum : summary_sums) sum = 0.0;
    return 0;
}
