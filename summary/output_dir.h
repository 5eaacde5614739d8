// Where the module writes its files: the folder of its own file.
#pragma once
#include <cstddef>
#include <cstdio>

constexpr size_t path_buffer_size = 260;

extern char output_dir[path_buffer_size];

// Fills output_dir with the module's folder and its trailing backslash. A
// module file name too long for the buffer leaves output_dir empty: a cut name
// would name another folder.
void resolve_output_dir();

// Keeps only what comes up to and including the last backslash of a module
// file name (the whole name if it has none).
void cut_to_directory(char* file_name);

// dir + name into out; false when the path does not fit (nothing usable in out).
bool form_output_path(char* out, size_t out_size, const char* dir, const char* name);

// The output file for name opened with fopen's mode, or null when it cannot be
// had: the directory is unknown, the path too long, or the file does not open.
FILE* open_output_file(const char* name, const char* mode);
