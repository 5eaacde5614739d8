// Writing through a FILE (text mode unless told) and reading the bytes back,
// CR LF and all.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

#include "process_runner.h"

// mode "wb" for writers that put their own CR LF.
inline std::string text_written_by(const std::function<void(FILE*)>& write, const char* mode = "w") {
    static int n = 0;
    const std::string dir = make_temp_dir("ft_text");
    const std::string path = dir + "out" + std::to_string(n++) + ".txt";
    FILE* f = std::fopen(path.c_str(), mode);
    write(f);
    std::fclose(f);
    return read_file(path);
}
