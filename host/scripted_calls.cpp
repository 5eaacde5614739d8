#include "scripted_calls.h"

#include <cstdio>

namespace {
const char* const export_names[] = {"sample", "flush", "record", "record_dump"};
}

bool scripted_calls::parse(const std::vector<std::string>& call_texts, std::string& error) {
    for (const std::string& call_text : call_texts) {
        unsigned long long first = 0, last = 0;
        int used = 0;
        const char* text = call_text.c_str();
        if (std::sscanf(text, "%llu-%llu:%n", &first, &last, &used) == 2 && used > 0) {
        } else if (std::sscanf(text, "%llu:%n", &first, &used) == 1 && used > 0) {
            last = first;
        } else {
            error = "--call wants FRAME[-LAST]:EXPORT, got '" + call_text + "'";
            return false;
        }
        const std::string name = text + used;
        int index = -1;
        for (int i = 0; i < 4; ++i)
            if (name == export_names[i]) index = i;
        if (index < 0 || last < first) {
            error = "--call: bad export or frame range in '" + call_text + "'";
            return false;
        }
        calls_.push_back({first, last, index});
    }
    return true;
}

bool scripted_calls::load(const std::string& dll_path, std::string& error) {
    // The wide call also takes \\?\ paths longer than MAX_PATH.
    std::wstring wide(dll_path.size() + 1, L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, dll_path.c_str(), -1, &wide[0], static_cast<int>(wide.size())));
    HMODULE dll = wide.empty() ? nullptr : LoadLibraryW(wide.c_str());
    if (!dll) {
        error = "cannot load '" + dll_path + "'";
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        const std::string full = std::string("pellvar_frame_times_") + export_names[i];
        exports_[i] = reinterpret_cast<LPTHREAD_START_ROUTINE>(GetProcAddress(dll, full.c_str()));
    }
    return true;
}

void scripted_calls::run_frame(uint64_t frame) const {
    for (const call& c : calls_)
        if (frame >= c.first && frame <= c.last && exports_[c.export_index])
            exports_[c.export_index](nullptr);
}
