#include "dump_rows.h"

#include "fixed_decimal.h"

const char dump_header[] = "clock,frame,game,game_cp,draw,draw_cp,rhit,gpu\r\n";

namespace {

// The longest a row can get: eight fields, their commas and the line end.
constexpr size_t max_row_length = 8 * (fixed_decimal_max_length + 1) + 2;

}  // namespace

void write_dump_rows(FILE* file, const ring_entry* ring, int64_t end, const dump_clock& clock) {
    const double frequency = static_cast<double>(clock.frequency);
    const double offset = clock.clock_ms / 1000.0 - static_cast<double>(clock.now) / frequency;
    // Rows are formatted into this buffer and written in large pieces: one
    // formatted print per field costs far more than the file output.
    char buffer[32768];
    char* at = buffer;
    int64_t prev = 0;
    for (int64_t i = first_dumped_entry(end); i < end; ++i) {
        if (static_cast<size_t>(buffer + sizeof buffer - at) < max_row_length) {
            std::fwrite(buffer, 1, static_cast<size_t>(at - buffer), file);
            at = buffer;
        }
        const volatile ring_entry& entry = ring[ring_slot(i)];
        const int64_t t = entry.qpc_ticks;
        const double clock_value = static_cast<double>(t) / frequency + offset;
        const double frame_value = prev != 0 ? static_cast<double>(t - prev) * 1000.0 / frequency : 0.0;
        at = put_fixed<4>(at, clock_value);
        *at++ = ',';
        at = put_fixed<2>(at, frame_value);
        for (int v = 0; v < 6; ++v) {
            *at++ = ',';
            at = put_fixed<2>(at, static_cast<double>(entry.values[v]));
        }
        *at++ = '\r';
        *at++ = '\n';
        // Read again: the recorder may have replaced this entry meanwhile.
        prev = entry.qpc_ticks;
    }
    std::fwrite(buffer, 1, static_cast<size_t>(at - buffer), file);
}
