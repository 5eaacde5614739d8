#include "dll_image.h"

#include <windows.h>

#include <cstring>

#include "ctl_error.h"
#include "text_convert.h"

namespace {

const wchar_t* const dll_file_name = L"pellvar_frame_times.dll";

bool is_file(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring folder_of(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring default_dll_path() {
    wchar_t self[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    if (length == 0 || length >= MAX_PATH * 4) throw ctl_error("cannot find this program's own folder");
    const std::wstring here = folder_of(self);
    const std::wstring beside = here + dll_file_name;
    if (is_file(beside)) return beside;
    // A build tree keeps the DLL one level up from the controller's folder.
    const std::wstring parent = folder_of(here.substr(0, here.size() - 1)) + dll_file_name;
    if (is_file(parent)) return parent;
    throw ctl_error("no " + narrow(dll_file_name) + " beside this program or in its parent folder; name one with --dll");
}

// The DLL names its own file and its output files with the ANSI API, in
// 260-byte buffers: a folder it cannot spell that way would inject and then
// fail, or write to another place.
void refuse_paths_the_dll_cannot_form(const dll_image& image) {
    const std::string shown = narrow(image.path);
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, image.path.c_str(), -1, nullptr, 0, nullptr,
                                         &lossy);
    if (size == 0 || lossy)
        throw ctl_error("the DLL's path '" + shown +
                        "' has characters outside this system's ANSI code page, in which the DLL names its files; "
                        "put the DLL in a folder whose name has none");
    constexpr size_t dll_path_limit = 260;  // the DLL's buffers, the closing NUL included
    const size_t folder_bytes = static_cast<size_t>(WideCharToMultiByte(
        CP_ACP, WC_NO_BEST_FIT_CHARS, image.folder.c_str(), static_cast<int>(image.folder.size()), nullptr, 0,
        nullptr, nullptr));
    const size_t longest_output = std::strlen("frame_record.csv");
    if (static_cast<size_t>(size) > dll_path_limit || folder_bytes + longest_output + 1 > dll_path_limit)
        throw ctl_error("the DLL's path '" + shown + "' is too long for the DLL, which names its files in " +
                        std::to_string(dll_path_limit) + "-byte buffers (its folder may have at most " +
                        std::to_string(dll_path_limit - 1 - longest_output) + " characters); use a shorter folder");
}

}  // namespace

bool identify_file(const std::wstring& path, file_identity& out) {
    // No access asked for, only the file's information: works on files open in other processes.
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (ok) out = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return ok;
}

const char* export_name(dll_export which) {
    switch (which) {
        case dll_export::sample: return "pellvar_frame_times_sample";
        case dll_export::flush: return "pellvar_frame_times_flush";
        case dll_export::record: return "pellvar_frame_times_record";
        case dll_export::record_dump: return "pellvar_frame_times_record_dump";
    }
    return "";
}

dll_image open_dll_image(const std::string& requested) {
    dll_image image;
    image.path = requested.empty() ? default_dll_path() : absolute_path(widen(requested));
    image.folder = folder_of(image.path);
    const std::string shown = narrow(image.path);
    if (is_folder(image.path))
        throw ctl_error("'" + shown + "' is a folder; --dll takes the DLL file itself, e.g. '" + shown + (shown.back() == '\\' ? "" : "\\") +
                        narrow(dll_file_name) + "'");
    if (!is_file(image.path)) throw ctl_error("the DLL '" + shown + "' does not exist");

    refuse_paths_the_dll_cannot_form(image);
    wchar_t long_path[MAX_PATH * 4];
    const DWORD long_length = GetLongPathNameW(image.path.c_str(), long_path, MAX_PATH * 4);
    const std::wstring named = long_length && long_length < MAX_PATH * 4 ? long_path : image.path;
    image.file_name = named.substr(named.find_last_of(L"\\/") + 1);
    if (!identify_file(image.path, image.identity))
        throw ctl_error(with_system_error("cannot open '" + shown + "'", GetLastError(), "'" + shown + "'"));

    // Mapped only to read the export table: no DllMain, no imports resolved.
    HMODULE local = LoadLibraryExW(image.path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (!local)
        throw ctl_error(with_system_error("'" + shown + "' is not a 64-bit DLL that this program can read",
                                          GetLastError(), "'" + shown + "'"));
    std::string missing;
    for (int i = 0; i < 4; ++i) {
        const char* name = export_name(static_cast<dll_export>(i));
        const FARPROC address = GetProcAddress(local, name);
        if (!address) missing += std::string(missing.empty() ? "" : ", ") + name;
        else image.export_offset[i] = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(local);
    }
    FreeLibrary(local);
    if (!missing.empty()) throw ctl_error("'" + shown + "' is not the frame_times DLL: it lacks " + missing);
    return image;
}
