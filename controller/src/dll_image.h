#pragma once
// The frame_times DLL on disk: its absolute path and where its exports sit
// relative to its base, which is the same in every process that loads it.
#include <cstdint>
#include <string>

enum class dll_export { sample, flush, record, record_dump };

const char* export_name(dll_export which);

// Which file a path reaches, whatever the path: its volume and its index there.
struct file_identity {
    unsigned long volume = 0, index_high = 0, index_low = 0;
    bool operator==(const file_identity& o) const {
        return volume == o.volume && index_high == o.index_high && index_low == o.index_low;
    }
};

// False when the file cannot be opened.
bool identify_file(const std::wstring& path, file_identity& out);

struct dll_image {
    std::wstring path;    // absolute
    std::wstring folder;  // with a trailing backslash; where the DLL writes its files
    std::wstring file_name;  // its long name, also when `path` is a short 8.3 one
    file_identity identity;
    std::uintptr_t export_offset[4] = {};

    std::uintptr_t offset_of(dll_export which) const { return export_offset[static_cast<int>(which)]; }
};

// `requested` empty: the DLL beside this program, else the one in its parent
// folder. Throws ctl_error when the file is missing, no DLL, or not ours.
dll_image open_dll_image(const std::string& requested);
