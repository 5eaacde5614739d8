#include "output_dir.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

char output_dir[path_buffer_size];

void cut_to_directory(char* file_name) {
    char* last_backslash = std::strrchr(file_name, '\\');
    if (last_backslash) last_backslash[1] = '\0';
}

void resolve_output_dir() {
    HMODULE self = nullptr;
    // Any address inside this module names it; a failure leaves null, the main
    // executable.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&resolve_output_dir), &self);
    const DWORD length = GetModuleFileNameA(self, output_dir, path_buffer_size);
    if (length == 0 || length >= path_buffer_size) {
        output_dir[0] = '\0';
        return;
    }
    cut_to_directory(output_dir);
}

bool form_output_path(char* out, size_t out_size, const char* dir, const char* name) {
    const int length = std::snprintf(out, out_size, "%s%s", dir, name);
    return length >= 0 && static_cast<size_t>(length) < out_size;
}

FILE* open_output_file(const char* name, const char* mode) {
    if (output_dir[0] == '\0') resolve_output_dir();
    if (output_dir[0] == '\0') return nullptr;
    char path[path_buffer_size];
    if (!form_output_path(path, sizeof path, output_dir, name)) return nullptr;
    return std::fopen(path, mode);
}
