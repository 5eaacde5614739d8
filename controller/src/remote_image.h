#pragma once
// Reading images as they lie mapped in the target: the game's executable, for
// the DLL's own locator before anything is loaded, and the loaded DLL's export
// table, so that calls go to the code that is there and not to the offsets of
// whatever file now lies at its path.
#include <array>
#include <cstdint>
#include <string>

#include "dll_image.h"
#include "remote_process.h"

// Runs the DLL's locator over the target's executable as mapped: empty when it
// would find the engine's statistics, else the reason the DLL would give.
std::string reason_location_fails(const remote_process& process);

// The four exports' addresses in the module mapped at `base` in the target;
// throws ctl_error when it lacks any.
std::array<std::uintptr_t, 4> loaded_export_addresses(const remote_process& process, std::uintptr_t base,
                                                      const std::wstring& path);
