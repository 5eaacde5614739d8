#include "remote_process.h"

#include <tlhelp32.h>

#include <cmath>

#include "ctl_error.h"
#include "pending_calls.h"
#include "text_convert.h"

namespace {

// Memory in the target, released when the caller is done with it unless it
// was left there for a remote thread that may still read it.
class remote_buffer {
public:
    remote_buffer(HANDLE process, const void* data, size_t size) : process_(process) {
        address_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!address_) throw ctl_error(with_system_error("cannot allocate memory in the target", GetLastError()));
        SIZE_T written = 0;
        if (!WriteProcessMemory(process, address_, data, size, &written) || written != size) {
            const DWORD code = GetLastError();
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
            throw ctl_error(with_system_error("cannot write the DLL path into the target", code));
        }
    }
    ~remote_buffer() {
        if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    }
    void leave() { address_ = nullptr; }
    remote_buffer(const remote_buffer&) = delete;
    remote_buffer& operator=(const remote_buffer&) = delete;
    std::uintptr_t address() const { return reinterpret_cast<std::uintptr_t>(address_); }

private:
    HANDLE process_;
    void* address_ = nullptr;
};

struct module_entry {
    std::wstring path;
    std::uintptr_t base;
};

// A module snapshot can fail while the target is still starting up: retry.
template <typename Visit>
void for_each_module(DWORD pid, Visit visit) {
    HANDLE snapshot = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 20 && snapshot == INVALID_HANDLE_VALUE; ++attempt) {
        snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
        if (snapshot == INVALID_HANDLE_VALUE && GetLastError() != ERROR_BAD_LENGTH &&
            GetLastError() != ERROR_PARTIAL_COPY)
            break;
        if (snapshot == INVALID_HANDLE_VALUE) Sleep(50);
    }
    if (snapshot == INVALID_HANDLE_VALUE)
        throw ctl_error(with_system_error("cannot list the modules of process " + std::to_string(pid), GetLastError()));
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry))
        if (visit(module_entry{entry.szExePath, reinterpret_cast<std::uintptr_t>(entry.modBaseAddr)})) break;
    CloseHandle(snapshot);
}

std::wstring file_name_of(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

remote_process::remote_process(DWORD pid) : pid_(pid) {
    const DWORD rights = PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                         PROCESS_VM_WRITE | PROCESS_VM_READ | PROCESS_DUP_HANDLE | SYNCHRONIZE;
    handle_ = OpenProcess(rights, FALSE, pid);
    if (!handle_) {
        const DWORD code = GetLastError();
        const std::string target = "process " + std::to_string(pid);
        if (code == ERROR_ACCESS_DENIED)
            throw ctl_error("access denied to " + target + ": run as the same user as the game, or elevated");
        if (code == ERROR_INVALID_PARAMETER) throw ctl_error("no such process: " + target);
        throw ctl_error(with_system_error("cannot open " + target, code));
    }
    BOOL wow64 = FALSE;
    if (IsWow64Process(handle_, &wow64) && wow64) {
        CloseHandle(handle_);
        handle_ = nullptr;
        throw ctl_error("process " + std::to_string(pid) + " is a 32-bit process; the frame_times DLL is 64-bit only (refused)");
    }
    if (has_exited()) {
        CloseHandle(handle_);
        handle_ = nullptr;
        throw ctl_error("no such process: process " + std::to_string(pid) + " has already exited");
    }
}

remote_process::~remote_process() {
    if (handle_) CloseHandle(handle_);
}

bool remote_process::read(std::uintptr_t address, void* out, size_t size) const {
    SIZE_T done = 0;
    return ReadProcessMemory(handle_, reinterpret_cast<const void*>(address), out, size, &done) && done == size;
}

std::uintptr_t remote_process::main_image_base() const {
    // The first module of a snapshot is the process's executable.
    std::optional<std::uintptr_t> base;
    for_each_module(pid_, [&](const module_entry& m) {
        base = m.base;
        return true;
    });
    if (!base) throw ctl_error("cannot find the executable of process " + std::to_string(pid_));
    return *base;
}

bool remote_process::has_exited() const { return WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }

std::optional<std::uintptr_t> remote_process::loaded_base(const dll_image& dll) const {
    const std::wstring name = lowercase(dll.file_name);
    std::optional<std::uintptr_t> base;
    std::wstring other;
    for_each_module(pid_, [&](const module_entry& m) {
        // Only modules of the DLL's name, or of a short 8.3 name, can be its file: the others are not opened.
        const std::wstring module_name = lowercase(file_name_of(m.path));
        if (module_name != name && module_name.find(L'~') == std::wstring::npos) return false;
        // A module whose file is gone can only be matched by its path.
        file_identity identity;
        const bool same = identify_file(m.path, identity) ? identity == dll.identity
                                                         : lowercase(m.path) == lowercase(dll.path);
        if (same) base = m.base;
        else if (module_name == name) other = m.path;
        return same;
    });
    if (!base && !other.empty())
        throw ctl_error("process " + std::to_string(pid_) + " holds another " + narrow(dll.file_name) +
                        ", loaded from '" + narrow(other) + "', not the file '" + narrow(dll.path) +
                        "'; refused, nothing was loaded");
    return base;
}

// LoadLibraryW's address in the target: its module there plus its offset
// here, since the target's system DLLs need not sit where ours do.
std::uintptr_t remote_process::remote_load_library_address() const {
    const auto local = reinterpret_cast<std::uintptr_t>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW"));
    HMODULE owner = nullptr;
    wchar_t owner_path[MAX_PATH * 4];
    if (!local ||
        !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(local), &owner) ||
        !GetModuleFileNameW(owner, owner_path, MAX_PATH * 4))
        throw ctl_error("cannot find LoadLibraryW in this program");
    const std::wstring owner_name = lowercase(file_name_of(owner_path));
    std::optional<std::uintptr_t> remote_owner;
    for_each_module(pid_, [&](const module_entry& m) {
        if (lowercase(file_name_of(m.path)) == owner_name) remote_owner = m.base;
        return remote_owner.has_value();
    });
    if (!remote_owner)
        throw ctl_error("process " + std::to_string(pid_) + " has no " + narrow(owner_name) + " loaded yet");
    return *remote_owner + (local - reinterpret_cast<std::uintptr_t>(owner));
}

std::uintptr_t remote_process::ensure_loaded(const dll_image& dll, double timeout_s) {
    if (auto base = loaded_base(dll)) return *base;
    const std::wstring& path = dll.path;
    remote_buffer remote_path(handle_, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    try {
        run_thread(remote_load_library_address(), remote_path.address(), timeout_s, "LoadLibraryW");
    } catch (const call_timed_out& e) {
        // The loader may still read the path: it stays in the game.
        remote_path.leave();
        throw call_timed_out(std::string(e.what()) + " (the DLL's path stays in the game's memory for it)");
    }
    if (auto base = loaded_base(dll)) return *base;
    // A process on its way out refuses new modules a moment before it has exited.
    if (WaitForSingleObject(handle_, 1000) == WAIT_OBJECT_0)
        throw ctl_error("process " + std::to_string(pid_) + " exited during LoadLibraryW");
    throw ctl_error("process " + std::to_string(pid_) + " could not load '" + narrow(path) + "'");
}

void remote_process::run_thread(std::uintptr_t address, std::uintptr_t argument, double timeout_s,
                                const std::string& what) {
    const DWORD timeout_ms = static_cast<DWORD>(std::llround(timeout_s * 1000.0));
    const std::string target = "process " + std::to_string(pid_);
    if (has_exited()) throw ctl_error(target + " exited before " + what + " could run");
    HANDLE thread = CreateRemoteThread(handle_, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(address),
                                       reinterpret_cast<void*>(argument), 0, nullptr);
    if (!thread) {
        const DWORD code = GetLastError();
        // A process on its way out refuses new threads (access denied) a moment before it has exited.
        if (WaitForSingleObject(handle_, 1000) == WAIT_OBJECT_0)
            throw ctl_error(target + " exited before " + what + " could run");
        throw ctl_error(with_system_error("cannot start " + what + " in " + target, code));
    }
    HANDLE waits[2] = {thread, handle_};
    const DWORD result = WaitForMultipleObjects(2, waits, FALSE, timeout_ms);
    const DWORD wait_error = GetLastError();
    if (result == WAIT_OBJECT_0 || result == WAIT_OBJECT_0 + 1) {
        CloseHandle(thread);
        if (result == WAIT_OBJECT_0) return;
        throw ctl_error(target + " exited during " + what);
    }
    remember_pending_call(handle_, pid_, thread, what);
    CloseHandle(thread);
    const std::string still = "; it may still complete in the game, and other controllers wait for it to end";
    if (result == WAIT_TIMEOUT)
        throw call_timed_out(what + " in " + target + " did not finish within " + number_text(timeout_s) + " s" +
                             still);
    throw call_timed_out(with_system_error("cannot wait for " + what + " in " + target, wait_error) + still);
}
