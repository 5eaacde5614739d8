// Calls the DLL's record_dump inside a running game every few seconds, each
// time on a remote thread of its own, as a streamed capture does; prints the
// performance-counter readings before and after each call, so a frame log on
// the same counter shows which frames a dump overlapped.
// Usage: bench_dump_caller EXE_NAME DLL_PATH SECONDS_BETWEEN COUNT
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

DWORD find_process(const char* exe_name) {
    DWORD pid = 0;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Process32First(snap, &entry); ok; ok = Process32Next(snap, &entry))
        if (_stricmp(entry.szExeFile, exe_name) == 0) pid = entry.th32ProcessID;
    CloseHandle(snap);
    return pid;
}

uintptr_t module_base(DWORD pid, const char* module_name) {
    uintptr_t base = 0;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snap == INVALID_HANDLE_VALUE) return 0;
    MODULEENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Module32First(snap, &entry); ok; ok = Module32Next(snap, &entry))
        if (_stricmp(entry.szModule, module_name) == 0) base = reinterpret_cast<uintptr_t>(entry.modBaseAddr);
    CloseHandle(snap);
    return base;
}

int64_t qpc() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_dump_caller EXE_NAME DLL_PATH SECONDS_BETWEEN COUNT\n");
        return 2;
    }
    const std::string dll_path = argv[2];
    const std::string dll_name = dll_path.substr(dll_path.find_last_of("\\/") + 1);
    const DWORD period_ms = static_cast<DWORD>(std::atof(argv[3]) * 1000);
    const int count = std::atoi(argv[4]);

    HMODULE local = LoadLibraryExA(dll_path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    FARPROC dump = local ? GetProcAddress(local, "pellvar_frame_times_record_dump") : nullptr;
    if (!dump) {
        std::fprintf(stderr, "bench_dump_caller: no record_dump in %s\n", dll_path.c_str());
        return 1;
    }
    const uintptr_t offset = reinterpret_cast<uintptr_t>(dump) - reinterpret_cast<uintptr_t>(local);

    DWORD pid = 0;
    uintptr_t base = 0;
    for (int wait = 0; wait < 600 && !base; ++wait, Sleep(50))
        if ((pid = find_process(argv[1])) != 0) base = module_base(pid, dll_name.c_str());
    HANDLE game = base ? OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid) : nullptr;
    if (!game) {
        std::fprintf(stderr, "bench_dump_caller: no %s with %s loaded\n", argv[1], dll_name.c_str());
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        Sleep(period_ms);
        const int64_t start = qpc();
        HANDLE thread = CreateRemoteThread(game, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(base + offset),
                                           nullptr, 0, nullptr);
        if (!thread) break;  // the game has ended
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        std::printf("dump %lld %lld\n", static_cast<long long>(start), static_cast<long long>(qpc()));
        std::fflush(stdout);
    }
    CloseHandle(game);
    return 0;
}
