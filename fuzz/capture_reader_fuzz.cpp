// libFuzzer target: the report tool's CSV reader and the metrics over
// whatever it accepts. A rejection must carry a message; an accepted capture
// must hold at least two rows and go through every metric without a fault.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "frame_report/frame_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const frame_report::load_result result = frame_report::parse_capture(in, "fuzz.csv");
    if (!result.ok()) {
        if (result.error->message.empty()) std::abort();
        return 0;
    }
    if (result.data.rows.size() < 2) std::abort();
    const frame_report::metrics m = frame_report::compute_metrics(result.data);
    (void)frame_report::short_summary(m);
    return 0;
}
