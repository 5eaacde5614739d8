#pragma once
// Sets of runs with known answers for the gate's tests.

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace frame_report::gate_testing {

using testing::cli_result;
using testing::run;

// A capture of `frames` rows whose intervals follow a fixed pattern around frame_ms.
std::string run_text(double frame_ms, std::size_t frames);
// One run per frame time: NAME_1.csv, NAME_2.csv, ... in `folder`.
std::vector<std::string> write_set(const std::filesystem::path& folder, const std::string& name,
                                   const std::vector<double>& frame_ms);
std::vector<double> scaled(const std::vector<double>& frame_ms, double factor);

// "gate OPTIONS BASELINE... -- CANDIDATE..."
cli_result gate(const std::vector<std::string>& baseline, const std::vector<std::string>& candidate,
                const std::vector<std::string>& options);

}  // namespace frame_report::gate_testing
