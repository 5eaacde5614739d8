#include "locate.h"

#include <windows.h>

volatile int32_t locate_status;
char locate_error[160];
stat_sources_t stat_sources;

namespace {

INIT_ONCE locate_once = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK locate_main_image(PINIT_ONCE, PVOID, PVOID*) {
    locate_status = locate_failed;
    const auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
    stat_sources_t found = {};
    const int status = locate_in_image(base, &found, locate_error, sizeof locate_error);
    stat_sources = found;
    if (status == locate_ready) locate_status = locate_ready;
    return TRUE;
}

}  // namespace

void ensure_located() {
    // Not a bare status test: during the scan the status already reads failed,
    // and a second caller must wait for the outcome instead.
    InitOnceExecuteOnce(&locate_once, locate_main_image, nullptr, nullptr);
}
