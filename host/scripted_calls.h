// Calls of the frame_times DLL's exports at chosen frames, from the game's own
// frame loop, so a test knows exactly which frames each call saw.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class scripted_calls {
public:
    bool parse(const std::vector<std::string>& call_texts, std::string& error);
    bool load(const std::string& dll_path, std::string& error);
    void run_frame(uint64_t frame) const;

private:
    struct call {
        uint64_t first, last;
        int export_index;
    };
    std::vector<call> calls_;
    LPTHREAD_START_ROUTINE exports_[4] = {};
};
