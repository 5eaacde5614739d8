#include "run_cli.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "frame_report/frame_report.h"

namespace frame_report {

namespace {

constexpr int exit_bad_input = 1;
constexpr int exit_bad_options = 2;

struct options {
    std::string capture_path;
    std::vector<std::string> compare_paths;
    bool json = false;
    std::string summary_csv;
    std::string plot;
};

struct loaded {
    capture data;
    metrics values;
};

std::optional<loaded> load(const std::string& path, std::ostream& err) {
    load_result result = load_capture(path);
    if (!result.ok()) {
        err << "frame_report: error: " << result.error->to_string() << "\n";
        return std::nullopt;
    }
    for (const std::string& warning : result.data.warnings) err << "frame_report: warning: " << warning << "\n";
    loaded l{std::move(result.data), {}};
    l.values = compute_metrics(l.data);
    return l;
}

bool write_file(const std::string& path, const std::string& content, std::ostream& err) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    file.flush();
    if (file) return true;
    err << "frame_report: error: " << path << ": cannot write file\n";
    return false;
}

int report(const options& opts, std::ostream& out, std::ostream& err) {
    const bool comparing = !opts.compare_paths.empty();
    std::vector<loaded> captures;
    for (const std::string& path : comparing ? opts.compare_paths : std::vector<std::string>{opts.capture_path}) {
        std::optional<loaded> l = load(path, err);
        if (!l) return exit_bad_input;
        captures.push_back(std::move(*l));
    }

    if (comparing) {
        const loaded& a = captures[0];
        const loaded& b = captures[1];
        out << (opts.json ? compare_json(a.values, a.data.warnings, b.values, b.data.warnings)
                          : compare_table(a.values, b.values));
    } else {
        out << (opts.json ? metrics_json(captures[0].values, captures[0].data.warnings) : text_table(captures[0].values));
    }

    if (!opts.summary_csv.empty()) {
        std::vector<metrics> runs;
        for (const loaded& l : captures) runs.push_back(l.values);
        const std::string problem = append_summary_csv(opts.summary_csv, runs);
        if (!problem.empty()) {
            err << "frame_report: error: " << problem << "\n";
            return exit_bad_input;
        }
    }
    if (!opts.plot.empty()) {
        std::vector<const capture*> plotted;
        for (const loaded& l : captures) plotted.push_back(&l.data);
        if (!write_file(opts.plot, svg_plot(plotted), err)) return exit_bad_input;
    }
    return 0;
}

}  // namespace

int run_cli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    options opts;
    CLI::App app{"Summarises a frame_record.csv capture: frame-time statistics, FPS lows, stutters and\n"
                 "what limits each frame. Every metric is defined in report/README.md.",
                 "frame_report"};
    app.add_option("capture", opts.capture_path, "frame_record.csv to summarise");
    app.add_flag("--json", opts.json, "Print every metric as JSON instead of a table");
    app.add_option("--summary-csv", opts.summary_csv, "Append one row per capture to FILE (header once)")
        ->type_name("FILE");
    app.add_option("--plot", opts.plot, "Write an SVG with the frame-time lines, histogram and percentile curve")
        ->type_name("FILE.svg");
    CLI::App* compare = app.add_subcommand("compare", "Show two captures side by side with delta and delta %");
    compare->add_option("a_b", opts.compare_paths, "The two captures, A then B")->expected(2)->required();
    compare->fallthrough();  // --json, --plot and --summary-csv work after "compare" too
    app.footer("Exit codes: 0 ok, 1 unreadable or invalid capture or output file, 2 bad options.");

    std::string problem;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app.exit(e, out, err);  // --help
            return 0;
        }
        problem = e.what();
    }
    if (problem.empty() && compare->parsed() && !opts.capture_path.empty())
        problem = "give either one capture or \"compare A B\", not both";
    if (problem.empty() && !compare->parsed() && opts.capture_path.empty())
        problem = "no capture given; use \"frame_report CAPTURE.csv\" or \"frame_report compare A.csv B.csv\"";
    if (!problem.empty()) {
        err << "frame_report: error: " << problem << " (see --help)\n";
        return exit_bad_options;
    }
    return report(opts, out, err);
}

}  // namespace frame_report
