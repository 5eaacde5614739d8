// Once-per-process location of the engine's statistics in the game's main
// executable.
#pragma once
#include <cstdint>

#include "signature_locator.h"

enum : int32_t { locate_failed = -1, locate_untried = 0, locate_ready = 1 };

extern volatile int32_t locate_status;
extern char locate_error[160];
extern stat_sources_t stat_sources;

// Runs the scan on the first call in the life of the process; callers arriving
// while it runs wait for its outcome. Test locate_status afterwards.
void ensure_located();
