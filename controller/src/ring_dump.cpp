#include "ring_dump.h"

#include <optional>
#include <sstream>

#include "ctl_error.h"
#include "output_files.h"
#include "text_convert.h"

std::string dump_ring(target_session& session) {
    const std::wstring path = session.dll().folder + L"frame_record.csv";
    auto lock = session.lock();
    remove_output_file(path);  // a dump that wrote nothing must not pass for one
    session.call(dll_export::record_dump);
    return read_whole_file(path);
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

merged_dump merge_dump(capture_merger& merger, const std::string& text, std::size_t newest_rows) {
    const std::vector<frame_report::frame_row> newest = dump_rows(text, newest_rows);
    std::optional<std::vector<frame_report::frame_row>> fresh = merger.merge_if_joined(newest);
    if (!fresh) fresh = merger.merge(dump_rows(text));
    return {std::move(*fresh), newest.empty()};
}
