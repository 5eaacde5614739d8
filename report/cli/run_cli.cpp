#include "run_cli.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "cli_support.h"
#include "export_command.h"
#include "gate_command.h"
#include "frame_report/frame_report.h"
#include "frame_report/run_set_outputs.h"
#include "frame_report/set_page.h"

namespace frame_report {

namespace {

struct options {
    std::vector<std::string> capture_paths;
    std::vector<std::string> compare_paths;    // A, or the A set when "--" splits the sets
    std::vector<std::string> compare_b_paths;  // the B set, after "--"
    bool sets_split = false;
    std::vector<std::string> runs_paths;
    std::vector<std::string> export_paths;
    std::string export_format;
    bool preamble = false;
    bool json = false;
    std::string summary_csv;
    std::string plot;
    std::string html;
    double outlier_pct = 3.0;
    metric_options figures;
    std::vector<std::string> gate_paths;  // the baseline; the candidate follows "--"
    std::string max_regression, junit, markdown;
    read_options choice;
};

bool ends_with(const std::string& path, const std::string& extension) {
    if (path.size() < extension.size()) return false;
    std::string tail = path.substr(path.size() - extension.size());
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == extension;
}

bool parse_fps_list(const std::string& text, std::vector<double>& out) {
    out.clear();
    std::istringstream fields(text);
    for (std::string field; std::getline(fields, field, ',');) {
        char* end = nullptr;
        const double fps = std::strtod(field.c_str(), &end);
        if (field.empty() || *end != '\0' || !(fps > 0) || !std::isfinite(fps)) return false;
        out.push_back(fps);
    }
    return !out.empty();
}

bool parse_percent(const std::string& text, double& out) {
    char* end = nullptr;
    const double pct = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(pct >= 0) || !std::isfinite(pct)) return false;
    out = pct;
    return true;
}

// Two single captures: today's side-by-side output, and why there is no verdict.
std::string single_run_comparison(const loaded& a, const loaded& b, bool as_json) {
    if (!as_json) return compare_table(a.values, b.values) + single_run_note;
    nlohmann::ordered_json doc =
        nlohmann::ordered_json::parse(compare_json(a.values, a.data.warnings, b.values, b.data.warnings));
    doc["verdict"] = nullptr;
    std::string note = single_run_note;
    doc["verdict_note"] = note.substr(0, note.size() - 1);
    return doc.dump(2) + "\n";
}

std::vector<page_run> page_runs(const std::vector<loaded>& runs) {
    std::vector<page_run> shown;
    for (const loaded& l : runs) shown.push_back({&l.data, &l.values, l.info, l.options});
    return shown;
}

std::string each_capture(const std::vector<loaded>& captures, bool as_json) {
    if (as_json && captures.size() == 1) return metrics_json(captures[0].values, captures[0].data.warnings);
    std::string text;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const loaded& l : captures) {
        if (as_json)
            list.push_back(nlohmann::ordered_json::parse(metrics_json(l.values, l.data.warnings)));
        else
            text += (text.empty() ? "" : "\n") + text_table(l.values);
    }
    return as_json ? list.dump(2) + "\n" : text;
}

int report(const options& opts, bool comparing, bool runs, std::ostream& out, std::ostream& err) {
    // Only the plot and the page draw the frames; the rest needs each capture's figures.
    const bool keep_rows = !opts.plot.empty() || !opts.html.empty();
    std::optional<std::vector<loaded>> set_a = load_all(
        comparing ? opts.compare_paths : runs ? opts.runs_paths : opts.capture_paths, err, opts.figures, keep_rows,
        opts.choice);
    if (!set_a) return exit_bad_input;
    std::optional<std::vector<loaded>> set_b = load_all(opts.compare_b_paths, err, opts.figures, keep_rows, opts.choice);
    if (!set_b) return exit_bad_input;
    if (comparing && !opts.sets_split) {  // "compare A B": split the pair
        if (set_a->size() != 2) {
            err << "frame_report: error: compare without \"--\" takes two captures; " << set_a->size()
                << " found (see --help)\n";
            return exit_bad_options;
        }
        set_b->push_back(std::move(set_a->back()));
        set_a->pop_back();
    }
    std::vector<loaded> all = *set_a;
    all.insert(all.end(), set_b->begin(), set_b->end());

    if (!opts.plot.empty() && (runs || all.size() > 2 || (!comparing && all.size() > 1))) {
        err << "frame_report: error: --plot draws one capture, or the two of \"compare A B\" (see --help)\n";
        return exit_bad_options;
    }
    if (runs && all.size() < 2) {
        err << "frame_report: error: runs needs two or more captures (see --help)\n";
        return exit_bad_options;
    }

    const bool sets = comparing && (set_a->size() != 1 || set_b->size() != 1);
    std::string set_page;  // for --html of runs and of sets
    if (comparing && !sets) {
        out << single_run_comparison(set_a->front(), set_b->front(), opts.json);
    } else if (comparing) {
        const std::vector<metric_difference> differences = compare_run_sets(metrics_of(*set_a), metrics_of(*set_b));
        out << (opts.json ? set_compare_json : set_compare_table)(infos_of(*set_a), infos_of(*set_b), differences);
        if (!opts.html.empty()) set_page = html_set_compare(page_runs(*set_a), page_runs(*set_b), differences);
    } else if (runs) {
        const std::vector<metric_spread> spreads = summarise_runs(metrics_of(all), opts.outlier_pct);
        out << (opts.json ? runs_json : runs_table)(infos_of(all), spreads, opts.outlier_pct);
        if (!opts.html.empty()) set_page = html_runs(page_runs(all), spreads, opts.outlier_pct);
    } else {
        out << each_capture(all, opts.json);
    }

    if (!opts.summary_csv.empty()) {
        std::vector<std::string> labels;
        for (const loaded& l : all) labels.push_back(l.info.label);
        const std::string problem = append_summary_csv(opts.summary_csv, metrics_of(all), labels);
        if (!problem.empty()) {
            err << "frame_report: error: " << problem << "\n";
            return exit_bad_input;
        }
    }
    if (!opts.plot.empty()) {
        std::vector<const capture*> plotted;
        std::vector<metric_options> options;
        for (const loaded& l : all) plotted.push_back(&l.data), options.push_back(l.options);
        if (!write_file(opts.plot, svg_plot(plotted, options), err)) return exit_bad_input;
    }
    if (!set_page.empty()) {
        if (!write_file(opts.html, set_page, err)) return exit_bad_input;
    } else if (!opts.html.empty()) {
        std::vector<page_capture> shown;
        for (const loaded& l : all)
            shown.push_back({&l.data, &l.values, l.metadata ? &*l.metadata : nullptr, l.metadata_problem, l.options});
        const std::string page = comparing ? html_compare(shown[0], shown[1]) : html_report(shown);
        if (!write_file(opts.html, page, err)) return exit_bad_input;
    }
    return 0;
}

}  // namespace

int run_cli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    options opts;
    // "compare A1 A2 -- B1 B2": what follows "--" is the B set.
    std::vector<const char*> args(argv, argv + argc);
    for (std::size_t i = 1; i < args.size(); ++i)
        if (std::strcmp(args[i], "--") == 0) {
            opts.compare_b_paths.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            args.resize(i);
            opts.sets_split = true;
            break;
        }

    CLI::App app{"Summarises frame-time captures: frame-time statistics, FPS lows, stutters and what limits\n"
                 "each frame; sets of runs with their spread; whether two settings really differ. Reads\n"
                 "frame_record.csv and other tools' captures; every metric is defined in report/README.md.",
                 "frame_report"};
    app.add_option("captures", opts.capture_paths, "Captures to summarise, each on its own");
    app.add_flag("--json", opts.json, "Print JSON instead of tables (an array for several captures)");
    app.add_option("--summary-csv", opts.summary_csv, "Append one row per capture to FILE (header once)")
        ->type_name("FILE");
    app.add_option("--plot", opts.plot, "Write an SVG with the frame-time lines, histogram and percentile curve")
        ->type_name("FILE.svg");
    app.add_option("--html", opts.html,
                   "Write one self-contained HTML page: metadata, capture health, metrics and plots; for runs and sets "
                   "each run's figures, health and percentile curve")
        ->type_name("FILE.html");
    // Checked after parsing: CLI11's own range check prints its bounds as 309-digit doubles.
    std::string outlier_pct;
    app.add_option("--outlier-pct", outlier_pct,
                   "runs: flag a run further than this many percent from the set's median (default 3)")
        ->type_name("PCT");
    app.add_option("--app", opts.choice.app,
                   "Other tools' files with several processes: read this one (the Application column; .exe may be "
                   "left off)")
        ->type_name("NAME");
    app.add_option("--swap-chain", opts.choice.swap_chain,
                   "Other tools' files with several swap chains: read this one (SwapChainAddress)")
        ->type_name("ADDRESS");
    // One text, split here: a list option would swallow the capture after it.
    std::string below_fps;
    app.add_option("--below-fps", below_fps, "Frame rates for the time-below figures (default 30,60,144)")
        ->type_name("FPS,...");
    CLI::App* compare = app.add_subcommand(
        "compare", "A B: two captures side by side; A1 A2 A3 -- B1 B2 B3: two sets of runs with a verdict per metric");
    compare->add_option("captures", opts.compare_paths, "A B, or the A set before \"--\" and the B set after it")
        ->required();
    compare->fallthrough();  // --json, --plot, --html and --summary-csv work after "compare" too
    CLI::App* runs = app.add_subcommand("runs", "Repeated runs of one setting: spread, 95 % interval, outlier runs");
    runs->add_option("captures", opts.runs_paths, "The runs")->required();
    runs->fallthrough();
    CLI::App* exporter = app.add_subcommand("export", "Write a capture in a format other tools read");
    exporter->add_option("--format", opts.export_format, "present-csv (one capture) or analyser-json (a run each)")
        ->required()
        ->check(CLI::IsMember({"present-csv", "analyser-json"}));
    exporter->add_flag("--preamble", opts.preamble, "present-csv: begin with //Key=Value lines from the metadata");
    exporter->add_option("paths", opts.export_paths, "CAPTURE... OUT")->required()->expected(2, -1);
    CLI::App* gate = app.add_subcommand(
        "gate", "BASELINE... -- CANDIDATE...: exit 3 when a gated metric got worse than allowed, shown by the runs");
    gate->add_option("captures", opts.gate_paths, "The baseline's runs or set folder, \"--\", the candidate's")
        ->required();
    gate->add_option("--max-regression", opts.max_regression,
                     "Gated metrics and the change allowed towards their worse side (default "
                     "fps.average=3,fps.low_1pct_avg=5,frame_time_ms.p99=5)")
        ->type_name("METRIC=PCT,...");
    gate->add_option("--junit", opts.junit, "Also write the outcomes as a JUnit test suite")->type_name("FILE.xml");
    gate->add_option("--markdown", opts.markdown, "Also write the outcomes as one Markdown table")->type_name("FILE.md");
    gate->fallthrough();
    app.require_subcommand(0, 1);
    app.footer("Exit codes: 0 ok, 1 unreadable or invalid capture or output file, 2 bad options, 3 gate: a metric "
               "regressed.");

    std::string problem;
    try {
        app.parse(static_cast<int>(args.size()), args.data());
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app.exit(e, out, err);  // --help
            return 0;
        }
        problem = e.what();
    }
    const bool any_subcommand = compare->parsed() || runs->parsed() || exporter->parsed() || gate->parsed();
    if (problem.empty() && !outlier_pct.empty() && !parse_percent(outlier_pct, opts.outlier_pct))
        problem = "--outlier-pct must be a percentage of 0 or more, not \"" + outlier_pct + "\"";
    if (problem.empty() && !below_fps.empty() && !parse_fps_list(below_fps, opts.figures.below_fps))
        problem = "--below-fps wants frame rates above 0 separated by commas, got \"" + below_fps + "\"";
    if (problem.empty() && any_subcommand && !opts.capture_paths.empty())
        problem = "give captures either alone or after one command, not both";
    if (problem.empty() && !any_subcommand && opts.capture_paths.empty())
        problem = "no capture given; use \"frame_report CAPTURE.csv\" or \"frame_report compare A.csv B.csv\"";
    if (problem.empty() && opts.sets_split && !compare->parsed() && !gate->parsed())
        problem = "\"--\" separates the two sets of \"compare\" and \"gate\" only";
    if (problem.empty() && gate->parsed() && !opts.sets_split)
        problem = "gate wants the baseline, \"--\" and the candidate: gate BASELINE... -- CANDIDATE...";
    if (problem.empty() && gate->parsed() && (!opts.plot.empty() || !opts.html.empty() || !opts.summary_csv.empty()))
        problem = "gate takes --max-regression, --junit, --markdown and --json only";
    if (problem.empty() && opts.sets_split && opts.compare_b_paths.empty())
        problem = "no captures after \"--\" for the B set";
    for (const std::string& b : opts.compare_b_paths) {
        std::error_code error;
        if (problem.empty() && b.size() > 1 && b[0] == '-' && !std::filesystem::exists(b, error))
            problem = "options go before \"--\" (everything after it is a capture of the B set): \"" + b + "\"";
    }
    if (problem.empty() && !opts.plot.empty() && !ends_with(opts.plot, ".svg"))
        problem = "--plot writes SVG only; give a file name ending in .svg, not \"" + opts.plot + "\"";
    if (problem.empty() && !opts.html.empty() && !ends_with(opts.html, ".html") && !ends_with(opts.html, ".htm"))
        problem = "--html writes an HTML page; give a file name ending in .html or .htm, not \"" + opts.html + "\"";
    if (problem.empty() && exporter->parsed() &&
        (opts.json || !opts.plot.empty() || !opts.summary_csv.empty() || !opts.html.empty()))
        problem = "export takes --format and --preamble only";
    if (!problem.empty()) {
        err << "frame_report: error: " << problem << " (see --help)\n";
        return exit_bad_options;
    }
    if (exporter->parsed()) return run_export(opts.export_format, opts.preamble, opts.export_paths, out, err);
    if (gate->parsed())
        return run_gate({opts.gate_paths, opts.compare_b_paths, opts.max_regression, opts.junit, opts.markdown,
                         opts.json, opts.figures},
                        out, err);
    return report(opts, compare->parsed(), runs->parsed(), out, err);
}

}  // namespace frame_report
