#include "export_command.h"

#include <filesystem>

#include "cli_support.h"
#include "frame_report/exports.h"

namespace frame_report {

namespace {

bool same_file(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return std::filesystem::equivalent(a, b, ignored);
}

}  // namespace

int run_export(const std::string& format, bool preamble, const std::vector<std::string>& paths, std::ostream& out,
               std::ostream& err) {
    const std::string output = paths.back();
    const std::vector<std::string> inputs(paths.begin(), paths.end() - 1);
    for (const std::string& input : inputs)
        if (same_file(input, output)) {
            err << "frame_report: error: " << output << ": the output would overwrite its own capture\n";
            return exit_bad_options;
        }
    std::optional<std::vector<loaded>> captures = load_all(inputs, err);
    if (!captures) return exit_bad_input;

    std::string content;
    if (format == "present-csv") {
        if (captures->size() != 1) {
            err << "frame_report: error: present-csv holds one capture; " << captures->size() << " given\n";
            return exit_bad_options;
        }
        content = present_csv_export(captures->front().data, captures->front().metadata, preamble);
    } else {
        std::vector<const capture*> runs;
        for (const loaded& l : *captures) runs.push_back(&l.data);
        content = analyser_json_export(runs, captures->front().metadata);
    }
    if (!write_file(output, content, err)) return exit_bad_input;
    out << "Wrote " << output << " (" << format << ", " << captures->size()
        << (captures->size() == 1 ? " capture)\n" : " captures)\n");
    return 0;
}

}  // namespace frame_report
