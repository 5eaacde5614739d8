#include "target_lock.h"

#include <cstdio>
#include <string>

#include "ctl_error.h"

target_lock::target_lock(DWORD pid, DWORD timeout_ms) {
    const std::string name = "Local\\pellvar_frame_times_ctl_" + std::to_string(pid);
    mutex_ = CreateMutexA(nullptr, FALSE, name.c_str());
    if (!mutex_) throw ctl_error(with_system_error("cannot create the lock " + name, GetLastError()));
    DWORD result = WaitForSingleObject(mutex_, 0);
    if (result == WAIT_TIMEOUT) {
        std::fprintf(stderr, "waiting for another frame_times_ctl working on process %lu\n", pid);
        result = WaitForSingleObject(mutex_, timeout_ms);
    }
    // An abandoned lock means its holder died; the target is ours now.
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) return;
    CloseHandle(mutex_);
    mutex_ = nullptr;
    if (result == WAIT_TIMEOUT)
        throw ctl_error("another frame_times_ctl kept process " + std::to_string(pid) + " busy for longer than " +
                        std::to_string(timeout_ms / 1000) + " s");
    throw ctl_error(with_system_error("cannot take the lock " + name, GetLastError()));
}

target_lock::~target_lock() {
    if (mutex_) {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
}
