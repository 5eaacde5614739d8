// Finding the DrawStat code in a mapped image and reading the engine's
// addresses out of its instructions. Pure functions over an image base, so they
// run over the game's executable and over small images built in memory alike.
#pragma once
#include <cstddef>
#include <cstdint>

struct stat_sources_t {
    const double* seconds_per_cycle;
    const uint32_t* cycle_counters[5];  // game, game_cp, draw, draw_cp, rhit
    void* const* rhi_holder;
    uint32_t rhi_slot;
};

// The last section entry named ".text" (six bytes, NUL included); false if none.
bool find_text_section(const uint8_t* image_base, const uint8_t** start, uint32_t* size);

// True when every fixed entry of the signature agrees with the bytes at code.
bool signature_matches_at(const uint8_t* code);

// Counts matches in [start, start + size), stopping at the second; the first is
// left in *match.
int count_signature_matches(const uint8_t* start, uint32_t size, const uint8_t** match);

void resolve_stat_sources(const uint8_t* match, stat_sources_t* out);

// The whole location over one image: 1 on success, -1 with the reason in
// error (cut to error_size) otherwise. sources may be written on failure too.
int locate_in_image(const uint8_t* image_base, stat_sources_t* sources, char* error, size_t error_size);
