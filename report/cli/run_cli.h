#pragma once

#include <ostream>

namespace frame_report {

// The whole command line; returns the process exit code
// (0 ok, 1 bad capture or unwritable output, 2 bad options, 3 gate: a metric regressed).
int run_cli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace frame_report
