// Loaded into the stand-in game at start: holds the game's loader lock on
// request, as a game does while it loads modules for a while.
// Events, named by the game's pid: ..._hold (set by the test) takes the lock,
// ..._held is set once it is taken, ..._release (set by the test) lets it go.
#include <windows.h>

#include <stdio.h>

typedef LONG(NTAPI* lock_loader_lock)(ULONG, ULONG*, ULONG_PTR*);
typedef LONG(NTAPI* unlock_loader_lock)(ULONG, ULONG_PTR);

static HANDLE event(const char* role) {
    char name[128];
    snprintf(name, sizeof name, "Local\\frame_times_test_loader_lock_%lu_%s", GetCurrentProcessId(), role);
    return CreateEventA(NULL, TRUE, FALSE, name);
}

static DWORD WINAPI holder(LPVOID unused) {
    (void)unused;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    lock_loader_lock lock = (lock_loader_lock)(void*)GetProcAddress(ntdll, "LdrLockLoaderLock");
    unlock_loader_lock unlock = (unlock_loader_lock)(void*)GetProcAddress(ntdll, "LdrUnlockLoaderLock");
    HANDLE hold = event("hold"), held = event("held"), release = event("release");
    if (!lock || !unlock || !hold || !held || !release) return 1;
    WaitForSingleObject(hold, INFINITE);
    ULONG_PTR cookie = 0;
    lock(0, NULL, &cookie);
    SetEvent(held);
    WaitForSingleObject(release, 60000);
    unlock(0, cookie);
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    // The thread starts running once the loader has finished with this DLL.
    if (reason == DLL_PROCESS_ATTACH) {
        HANDLE thread = CreateThread(NULL, 0, holder, NULL, 0, NULL);
        if (thread) CloseHandle(thread);
    }
    return TRUE;
}
