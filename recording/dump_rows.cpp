#include "dump_rows.h"

const char dump_header[] = "clock,frame,game,game_cp,draw,draw_cp,rhit,gpu\n";

void write_dump_rows(FILE* file, const ring_entry* ring, int64_t end, const dump_clock& clock) {
    const double frequency = static_cast<double>(clock.frequency);
    const double offset = clock.clock_ms / 1000.0 - static_cast<double>(clock.now) / frequency;
    int64_t prev = 0;
    for (int64_t i = first_dumped_entry(end); i < end; ++i) {
        const volatile ring_entry& entry = ring[ring_slot(i)];
        const int64_t t = entry.qpc_ticks;
        const double clock_value = static_cast<double>(t) / frequency + offset;
        const double frame_value = prev != 0 ? static_cast<double>(t - prev) * 1000.0 / frequency : 0.0;
        std::fprintf(file, "%.4f,%.2f", clock_value, frame_value);
        for (int v = 0; v < 6; ++v) std::fprintf(file, ",%.2f", static_cast<double>(entry.values[v]));
        std::fprintf(file, "\n");
        // Read again: the recorder may have replaced this entry meanwhile.
        prev = entry.qpc_ticks;
    }
}
