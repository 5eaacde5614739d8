#pragma once
// The DLL, the opened target and the DLL's exports there once it is loaded.
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>

#include "commands.h"
#include "dll_image.h"
#include "remote_process.h"
#include "target_lock.h"

DWORD to_ms(double seconds);

class target_session {
public:
    // Fails, with the DLL's own reason and before anything is loaded, when the
    // DLL could not find the engine's statistics in this game. With
    // check_if_loaded false (a flush or dump), a DLL that is loaded already is
    // called anyway: its files say the outcome.
    target_session(const target_options& options, bool check_if_loaded);

    const dll_image& dll() const { return dll_; }
    remote_process& process() { return process_; }

    // Also waits for calls that an earlier controller left running (pending_calls.h).
    std::unique_ptr<target_lock> lock();

    // Call only while holding lock(). Goes to the export's address in the
    // module as loaded, read from its export table in the game.
    void call(dll_export which);

private:
    target_options options_;
    dll_image dll_;
    remote_process process_;
    bool loaded_ = false;
    std::array<std::uintptr_t, 4> exports_{};
};
