#pragma once
// Calls into a target that outlived their controller's time-out. Such a call
// may still be running in the game, so no other controller may call the DLL
// until it has ended: the lock is followed by a wait for every call on record.
// The record is a small named table that the target itself keeps open, so it
// lasts as long as the target and not only as long as the controller that
// timed out; a handle in the target to each such thread keeps its id from
// naming another thread. Read and written only while holding the target lock.
#include <windows.h>

#include <string>

// Records `thread` (a remote thread in `process`, still running) as pending.
void remember_pending_call(HANDLE process, DWORD pid, HANDLE thread, const std::string& what);

// Waits until no recorded call is running in `process`, up to timeout_ms;
// throws ctl_error after that.
void wait_for_pending_calls(HANDLE process, DWORD pid, DWORD timeout_ms);
