#pragma once
// Reading the DLL's dump of its frame ring (frame_record.csv). A full ring is
// 65536 rows, some 3.3 MB; a capture needs only the rows since its last dump,
// so it reads the file's header and its tail, and the whole file only when
// that tail does not reach back to the frames it has seen.
#include <cstddef>
#include <string>
#include <vector>

#include "capture_merge.h"
#include "frame_report/capture.h"

// Bytes read per row wanted: a dump's row is some 50 bytes; the rest is room
// for larger figures. Too few only costs a read of the whole file.
constexpr std::size_t dump_row_bytes = 80;

// A dump's text as read: its header line and its newest whole lines.
struct dump_text {
    std::string text;
    bool whole = true;  // the text is the whole file
};

// The header line and the whole lines within the file's last `tail_bytes`
// bytes; the whole file when it is no longer (tail_bytes 0: always). Throws
// ctl_error naming the file when the DLL did not write it.
dump_text read_dump(const std::wstring& path, std::size_t tail_bytes);

// The rows of a dump's text; with newest_rows above 0, only the newest that
// many (the cheaper read when earlier rows are known already). Throws
// ctl_error when the text is no capture.
std::vector<frame_report::frame_row> dump_rows(const std::string& text, std::size_t newest_rows = 0);

struct merged_dump {
    std::vector<frame_report::frame_row> fresh;  // the frames new to the capture, oldest first
    bool ring_empty;                              // the dump held no frame at all
};

// Merges the dump file into a capture: reads and parses only its newest
// `newest_rows` rows, and the whole file when those do not reach back to the
// newest frame the capture has seen.
merged_dump merge_dump_file(capture_merger& merger, const std::wstring& path, std::size_t newest_rows);
