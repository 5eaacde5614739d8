#pragma once
// Dumps of the DLL's frame ring, taken and read under the target's lock, so
// that no other controller's dump replaces the file before it is read.
#include <cstddef>
#include <vector>

#include "capture_merge.h"
#include "dump_reading.h"
#include "frame_report/capture.h"
#include "target_session.h"

// The newest `newest_rows` rows of a new dump: where a capture's window opens.
std::vector<frame_report::frame_row> dump_newest_rows(target_session& session, std::size_t newest_rows);

// A new dump merged into a capture (merge_dump_file).
merged_dump dump_and_merge(target_session& session, capture_merger& merger, std::size_t newest_rows);
