#include "process_lookup.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cctype>

#include "ctl_error.h"
#include "spelling.h"
#include "text_convert.h"

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string without_exe(const std::string& name) {
    const std::string low = lower(name);
    if (low.size() > 4 && low.compare(low.size() - 4, 4, ".exe") == 0) return low.substr(0, low.size() - 4);
    return low;
}

std::string list(const std::vector<process_entry>& entries) {
    std::string out;
    for (const process_entry& e : entries) {
        if (!out.empty()) out += ", ";
        out += e.exe_name + " (pid " + std::to_string(e.pid) + ")";
    }
    return out;
}

}  // namespace

std::vector<process_entry> running_processes() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) throw ctl_error(with_system_error("cannot list processes", GetLastError()));
    std::vector<process_entry> out;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        out.push_back({entry.th32ProcessID, narrow(entry.szExeFile)});
    CloseHandle(snapshot);
    return out;
}

DWORD find_process_by_name(const std::string& name) {
    const std::string wanted = without_exe(name);
    const std::vector<process_entry> running = running_processes();
    std::vector<process_entry> exact;
    std::vector<std::string> names;
    for (const process_entry& e : running) {
        const std::string candidate = without_exe(e.exe_name);
        if (candidate == wanted) exact.push_back(e);
        names.push_back(candidate);
    }
    if (exact.size() == 1) return exact.front().pid;
    if (exact.size() > 1)
        throw ctl_error("several processes are named '" + name + "': " + list(exact) + "; choose one with --pid");
    // Closest spelling first; every process of a suggested name.
    std::vector<process_entry> similar;
    for (const std::string& close : closest_spellings(wanted, names))
        for (const process_entry& e : running)
            if (without_exe(e.exe_name) == close) similar.push_back(e);
    if (similar.empty()) throw ctl_error("no process is named '" + name + "' (and none has a similar name)");
    throw ctl_error("no process is named '" + name + "'; similar names: " + list(similar));
}
