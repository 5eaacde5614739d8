// record_dump: the ring, oldest first, to frame_record.csv. Recording goes on
// while it writes; frames recorded meanwhile are not in this dump.
#include <windows.h>

#include <cstdio>
#include <ctime>

#include "dump_rows.h"
#include "output_dir.h"

extern "C" DWORD WINAPI pellvar_frame_times_record_dump(LPVOID) {
    // Binary: the rows carry their own CR LF, so the runtime need not look
    // for line ends in every byte it writes.
    FILE* file = open_output_file("frame_record.csv", "wb");
    if (!file) return 0;
    std::fputs(dump_header, file);
    if (recording_active && record_ring) {
        LARGE_INTEGER frequency, now;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&now);
        const dump_clock readings{frequency.QuadPart, now.QuadPart, static_cast<int32_t>(std::clock())};
        write_dump_rows(file, record_ring, ring_count, readings);
    }
    std::fclose(file);
    return 0;
}
