#include "pending_calls.h"

#include <cstdio>
#include <cstring>

#include "ctl_error.h"
#include "text_convert.h"

namespace {

struct pending_call {
    DWORD thread_id;  // 0: a free entry
    DWORD reserved;
    ULONGLONG handle_in_target;
    char what[48];
};

constexpr size_t table_size = 32;

struct pending_table {
    pending_call calls[table_size];
};

std::string table_name(DWORD pid) { return "Local\\pellvar_frame_times_ctl_" + std::to_string(pid) + "_pending"; }

// The table mapped into this process; null view when there is none.
class mapped_table {
public:
    mapped_table(DWORD pid, bool create) {
        const std::string name = table_name(pid);
        mapping_ = create ? CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(pending_table),
                                               name.c_str())
                          : OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
        created_ = create && mapping_ && GetLastError() != ERROR_ALREADY_EXISTS;
        if (mapping_) view_ = static_cast<pending_table*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    }
    ~mapped_table() {
        if (view_) UnmapViewOfFile(view_);
        if (mapping_) CloseHandle(mapping_);
    }
    mapped_table(const mapped_table&) = delete;
    mapped_table& operator=(const mapped_table&) = delete;

    HANDLE mapping() const { return mapping_; }
    bool created() const { return created_; }
    pending_table* view() const { return view_; }

private:
    HANDLE mapping_ = nullptr;
    bool created_ = false;
    pending_table* view_ = nullptr;
};

// Closes the target's handle to an ended thread, so its id may be reused.
void forget(HANDLE process, pending_call& call) {
    DuplicateHandle(process, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(call.handle_in_target)), nullptr,
                    nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
    std::memset(&call, 0, sizeof call);
}

}  // namespace

void remember_pending_call(HANDLE process, DWORD pid, HANDLE thread, const std::string& what) {
    mapped_table table(pid, true);
    if (!table.view()) return;  // nothing more can be done; the caller reports the time-out
    // The target keeps the table alive, also after this controller is gone.
    if (table.created()) {
        HANDLE kept = nullptr;
        DuplicateHandle(GetCurrentProcess(), table.mapping(), process, &kept, 0, FALSE, DUPLICATE_SAME_ACCESS);
    }
    HANDLE in_target = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), thread, process, &in_target, SYNCHRONIZE, FALSE, 0)) return;
    for (pending_call& call : table.view()->calls) {
        if (call.thread_id != 0) continue;
        call.thread_id = GetThreadId(thread);
        call.handle_in_target = reinterpret_cast<std::uintptr_t>(in_target);
        std::snprintf(call.what, sizeof call.what, "%s", what.c_str());
        return;
    }
}

void wait_for_pending_calls(HANDLE process, DWORD pid, DWORD timeout_ms) {
    mapped_table table(pid, false);
    if (!table.view()) return;
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    bool told = false;
    for (pending_call& call : table.view()->calls) {
        if (call.thread_id == 0) continue;
        HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, call.thread_id);
        if (thread && GetProcessIdOfThread(thread) != pid) {
            CloseHandle(thread);
            thread = nullptr;
        }
        if (thread) {
            const ULONGLONG now = GetTickCount64();
            DWORD result = WaitForSingleObject(thread, 0);
            if (result == WAIT_TIMEOUT) {
                if (!told)
                    std::fprintf(stderr, "waiting for %s, which an earlier frame_times_ctl started in process %lu\n",
                                 call.what, pid);
                told = true;
                HANDLE waits[2] = {thread, process};
                result = WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(deadline > now ? deadline - now : 0));
            }
            CloseHandle(thread);
            if (result == WAIT_TIMEOUT)
                throw ctl_error(std::string(call.what) + ", which an earlier frame_times_ctl started in process " +
                                std::to_string(pid) + ", is still running; the DLL is not called until it ends");
        }
        forget(process, call);
    }
}
