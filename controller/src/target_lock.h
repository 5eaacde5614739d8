#pragma once
// Serializes calls into one target across every controller on the machine:
// the DLL's sample, flush and dump must not overlap.
#include <windows.h>

class target_lock {
public:
    // Waits up to timeout_s for other controllers; throws ctl_error after that.
    target_lock(DWORD pid, double timeout_s);
    ~target_lock();
    target_lock(const target_lock&) = delete;
    target_lock& operator=(const target_lock&) = delete;

private:
    HANDLE mutex_ = nullptr;
};
