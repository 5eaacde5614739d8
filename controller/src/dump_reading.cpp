#include "dump_reading.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <sstream>

#include "ctl_error.h"
#include "text_convert.h"

namespace {

using handle_owner = std::unique_ptr<void, decltype(&CloseHandle)>;

// `length` bytes from `offset` on; fewer only at the file's end.
std::string read_at(HANDLE file, const std::wstring& path, unsigned long long offset, std::size_t length) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    std::string bytes(length, '\0');
    std::size_t got = 0;
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN))
        throw ctl_error(with_system_error("cannot read '" + narrow(path) + "'", GetLastError()));
    while (got < length) {
        DWORD chunk = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(length - got, 1u << 24));
        if (!ReadFile(file, &bytes[got], want, &chunk, nullptr))
            throw ctl_error(with_system_error("cannot read '" + narrow(path) + "'", GetLastError()));
        if (chunk == 0) break;
        got += chunk;
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

dump_text read_dump(const std::wstring& path, std::size_t tail_bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw ctl_error("the DLL wrote no '" + narrow(path) + "'");
    handle_owner owner(file, CloseHandle);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        throw ctl_error(with_system_error("cannot read '" + narrow(path) + "'", GetLastError()));
    const unsigned long long file_size = static_cast<unsigned long long>(size.QuadPart);

    // The header line is short; a tail that starts within it is the whole file.
    constexpr std::size_t header_bytes = 512;
    if (tail_bytes == 0 || file_size <= tail_bytes + header_bytes)
        return {read_at(file, path, 0, static_cast<std::size_t>(file_size)), true};
    std::string head = read_at(file, path, 0, header_bytes);
    const std::size_t header_end = head.find('\n');
    if (header_end == std::string::npos) return {read_at(file, path, 0, static_cast<std::size_t>(file_size)), true};
    head.resize(header_end + 1);

    // The tail from just after the first line end in it: whole lines only.
    const std::string tail = read_at(file, path, file_size - tail_bytes, tail_bytes);
    const std::size_t first_line_end = tail.find('\n');
    if (first_line_end == std::string::npos) return {read_at(file, path, 0, static_cast<std::size_t>(file_size)), true};
    return {head + tail.substr(first_line_end + 1), false};
}

std::vector<frame_report::frame_row> dump_rows(const std::string& text, std::size_t newest_rows) {
    const std::size_t header_end = text.find('\n');
    std::size_t from = header_end == std::string::npos ? text.size() : header_end + 1;
    if (newest_rows > 0) {
        std::size_t at = text.size();
        if (at > from && text[at - 1] == '\n') --at;  // the last line's own end
        for (std::size_t found = 0; at > from; --at)
            if (text[at - 1] == '\n' && ++found == newest_rows) break;
        from = at;
    }
    std::istringstream in(text.substr(0, header_end == std::string::npos ? text.size() : header_end + 1) +
                          text.substr(from));
    frame_report::load_result loaded = frame_report::parse_capture(in, "frame_record.csv", 0);
    if (!loaded.ok()) throw ctl_error("the DLL's dump is unreadable: " + loaded.error->to_string());
    return std::move(loaded.data.rows);
}

merged_dump merge_dump_file(capture_merger& merger, const std::wstring& path, std::size_t newest_rows) {
    const dump_text tail = read_dump(path, newest_rows * dump_row_bytes);
    const std::vector<frame_report::frame_row> newest = dump_rows(tail.text, newest_rows);
    std::optional<std::vector<frame_report::frame_row>> fresh = merger.merge_if_joined(newest);
    if (!fresh) fresh = merger.merge(dump_rows(tail.whole ? tail.text : read_dump(path, 0).text));
    return {std::move(*fresh), newest.empty()};
}
