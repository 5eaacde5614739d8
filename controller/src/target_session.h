#pragma once
// The DLL, the opened target and the DLL's base there once it is loaded.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "commands.h"
#include "dll_image.h"
#include "remote_process.h"
#include "target_lock.h"

DWORD to_ms(double seconds);

class target_session {
public:
    explicit target_session(const target_options& options);

    const dll_image& dll() const { return dll_; }
    remote_process& process() { return process_; }

    std::unique_ptr<target_lock> lock();

    // Call only while holding lock().
    void call(dll_export which);

private:
    target_options options_;
    dll_image dll_;
    remote_process process_;
    std::uintptr_t base_ = 0;
};
