#pragma once
// The frame_times DLL on disk: its absolute path and where its exports sit
// relative to its base, which is the same in every process that loads it.
#include <cstdint>
#include <string>

enum class dll_export { sample, flush, record, record_dump };

const char* export_name(dll_export which);

struct dll_image {
    std::wstring path;    // absolute
    std::wstring folder;  // with a trailing backslash; where the DLL writes its files
    std::uintptr_t export_offset[4] = {};

    std::uintptr_t offset_of(dll_export which) const { return export_offset[static_cast<int>(which)]; }
};

// `requested` empty: the DLL beside this program, else the one in its parent
// folder. Throws ctl_error when the file is missing, no DLL, or not ours.
dll_image open_dll_image(const std::string& requested);
