#pragma once
// Dumps of the DLL's frame ring, read with the report library's capture reader.
#include <cstddef>
#include <string>
#include <vector>

#include "capture_merge.h"
#include "frame_report/capture.h"
#include "target_session.h"

// Has the DLL write frame_record.csv and returns the file's text. The target's
// lock is held throughout, so no other controller's dump replaces the file
// before it is read.
std::string dump_ring(target_session& session);

// The rows of a dump's text; with newest_rows above 0, only the newest that
// many (the cheaper read when earlier rows are known already). Throws
// ctl_error when the text is no capture.
std::vector<frame_report::frame_row> dump_rows(const std::string& text, std::size_t newest_rows = 0);

struct merged_dump {
    std::vector<frame_report::frame_row> fresh;  // the frames new to the capture, oldest first
    bool ring_empty;                              // the dump held no frame at all
};

// Merges a dump's text into a capture: parses only its newest `newest_rows`
// rows, and the whole text when those do not reach back to the newest frame
// the capture has seen.
merged_dump merge_dump(capture_merger& merger, const std::string& text, std::size_t newest_rows);
