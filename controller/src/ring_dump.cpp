#include "ring_dump.h"

#include "output_files.h"

namespace {

std::wstring dump_path(target_session& session) { return session.dll().folder + L"frame_record.csv"; }

// Has the DLL write the dump; the caller holds the lock.
void write_dump(target_session& session) {
    remove_output_file(dump_path(session));  // a dump that wrote nothing must not pass for one
    session.call(dll_export::record_dump);
}

}  // namespace

std::vector<frame_report::frame_row> dump_newest_rows(target_session& session, std::size_t newest_rows) {
    auto lock = session.lock();
    write_dump(session);
    return dump_rows(read_dump(dump_path(session), newest_rows * dump_row_bytes).text, newest_rows);
}

merged_dump dump_and_merge(target_session& session, capture_merger& merger, std::size_t newest_rows) {
    auto lock = session.lock();
    write_dump(session);
    return merge_dump_file(merger, dump_path(session), newest_rows);
}
