#pragma once
// Sets of runs with known answers for the gate's tests.

#include <filesystem>
#include <string>
#include <vector>

namespace frame_report::gate_testing {

struct cli_result {
    int code;
    std::string out;
    std::string err;
};

// A capture of `frames` rows whose intervals follow a fixed pattern around frame_ms.
std::string run_text(double frame_ms, std::size_t frames);
// One run per frame time: NAME_1.csv, NAME_2.csv, ... in `folder`.
std::vector<std::string> write_set(const std::filesystem::path& folder, const std::string& name,
                                   const std::vector<double>& frame_ms);
std::vector<double> scaled(const std::vector<double>& frame_ms, double factor);

cli_result run(std::vector<std::string> args);
// "gate OPTIONS BASELINE... -- CANDIDATE..."
cli_result gate(const std::vector<std::string>& baseline, const std::vector<std::string>& candidate,
                const std::vector<std::string>& options);

}  // namespace frame_report::gate_testing
