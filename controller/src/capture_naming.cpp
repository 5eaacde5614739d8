#include "capture_naming.h"

#include <cwchar>
#include <filesystem>

#include "ctl_error.h"
#include "text_convert.h"

namespace {

bool ends_with_csv(const std::wstring& path) {
    return path.size() > 4 && lowercase(path.substr(path.size() - 4)) == L".csv";
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

capture_destination parse_destination(const std::string& output) {
    const std::wstring path = absolute_path(widen(output.empty() ? std::string(".") : output));
    capture_destination where;
    if (ends_with_csv(path)) {
        const size_t slash = path.find_last_of(L"\\/");
        where.folder = path.substr(0, slash + 1);
        where.file_name = path.substr(slash + 1);
    } else {
        where.folder = path;
        if (where.folder.back() != L'\\' && where.folder.back() != L'/') where.folder += L'\\';
    }
    return where;
}

std::wstring capture_stem(const std::wstring& exe_name, const SYSTEMTIME& local) {
    std::wstring stem = exe_name;
    if (stem.size() > 4 && lowercase(stem.substr(stem.size() - 4)) == L".exe") stem.resize(stem.size() - 4);
    wchar_t when[32];
    std::swprintf(when, 32, L"_%04u-%02u-%02u_%02u-%02u-%02u", local.wYear, local.wMonth, local.wDay, local.wHour,
                  local.wMinute, local.wSecond);
    return stem + when;
}

std::wstring metadata_path(const std::wstring& csv_path) { return csv_path.substr(0, csv_path.size() - 4) + L".json"; }

std::unique_ptr<capture_file> create_capture_file(const capture_destination& where, const std::wstring& stem) {
    std::error_code failed;
    std::filesystem::create_directories(std::filesystem::path(where.folder), failed);
    if (failed) throw ctl_error("cannot create the folder '" + narrow(where.folder) + "': " + failed.message());
    if (!where.file_name.empty()) {
        const std::wstring path = where.folder + where.file_name;
        if (exists(metadata_path(path)))
            throw ctl_error("'" + narrow(metadata_path(path)) + "' already exists; it is left as it is");
        return std::make_unique<capture_file>(path);
    }
    for (int n = 1;; ++n) {
        const std::wstring name = n == 1 ? stem : stem + L"-" + std::to_wstring(n);
        const std::wstring path = where.folder + name + L".csv";
        if (exists(path) || exists(metadata_path(path))) continue;
        try {
            return std::make_unique<capture_file>(path);
        } catch (const ctl_error&) {
            if (!exists(path)) throw;  // another controller took the name just now: try the next
        }
    }
}
