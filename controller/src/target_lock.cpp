#include "target_lock.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "ctl_error.h"
#include "text_convert.h"

target_lock::target_lock(DWORD pid, double timeout_s) {
    const DWORD timeout_ms = static_cast<DWORD>(std::llround(timeout_s * 1000.0));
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
                        number_text(timeout_s) + " s");
    throw ctl_error(with_system_error("cannot take the lock " + name, GetLastError()));
}

target_lock::~target_lock() {
    if (mutex_) {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
}
