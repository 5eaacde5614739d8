#include "gate_command.h"

#include <map>

#include "cli_support.h"
#include "frame_report/gate_outputs.h"
#include "frame_report/set_folder.h"

namespace frame_report {

namespace {

// A set folder stands for its runs; files stand for themselves.
std::vector<std::string> expand_folders(const std::vector<std::string>& paths, std::ostream& err, bool& missing) {
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        if (!is_folder(path)) {
            files.push_back(path);
            continue;
        }
        const set_folder_runs set = runs_in_set_folder(path);
        for (const std::string& w : set.warnings) err << "frame_report: warning: " << w << "\n";
        for (const std::string& p : set.problems) err << "frame_report: error: " << p << "\n";
        missing = missing || !set.problems.empty();
        if (set.files.empty() && set.problems.empty()) {
            err << "frame_report: error: " << path << ": no runs in this folder (no set.json, no .csv file)\n";
            missing = true;
        }
        files.insert(files.end(), set.files.begin(), set.files.end());
    }
    return files;
}

// Every run is tried, so each unreadable one is named, not just the first.
bool load_side(const std::vector<std::string>& paths, const metric_options& figures, std::ostream& err,
               std::vector<loaded>& runs) {
    bool missing = false;
    bool all_read = true;
    for (const std::string& file : expand_folders(paths, err, missing)) {
        std::optional<std::vector<loaded>> one = load_all({file}, err, figures, false);
        if (!one) {
            all_read = false;
            continue;
        }
        for (loaded& l : *one) runs.push_back(std::move(l));
    }
    return all_read && !missing;
}

std::string field_of(const capture_metadata& m, const std::string& key) {
    for (const auto& [name, value] : m.fields)
        if (name == key) return value;
    return {};
}

// Groups the runs that have metadata by what `identity` says of them; one
// warning when there is more than one group.
template <typename Identity>
void warn_if_mixed(const std::string& what, const std::vector<loaded>& baseline, const std::vector<loaded>& candidate,
                   Identity identity, std::vector<std::string>& warnings) {
    std::map<std::string, std::string> groups;  // identity -> runs
    const auto add = [&](const std::vector<loaded>& side, const char* name) {
        for (std::size_t r = 0; r < side.size(); ++r) {
            if (!side[r].metadata) continue;
            const std::string id = identity(*side[r].metadata);
            if (id.empty()) continue;
            std::string& runs = groups[id];
            runs += (runs.empty() ? "" : ", ") + std::string(name) + " " + std::to_string(r + 1);
        }
    };
    add(baseline, "baseline");
    add(candidate, "candidate");
    if (groups.size() < 2) return;
    std::string text = "runs of different " + what + " in one gate:";
    for (const auto& [id, runs] : groups) text += " " + id + " (" + runs + ");";
    text.pop_back();
    warnings.push_back(text);
}

std::vector<std::string> mixed_run_warnings(const std::vector<loaded>& baseline, const std::vector<loaded>& candidate) {
    std::vector<std::string> warnings;
    warn_if_mixed("games", baseline, candidate, [](const capture_metadata& m) { return m.exe_name; }, warnings);
    warn_if_mixed("DLL builds", baseline, candidate,
                  [](const capture_metadata& m) {
                      const std::string size = field_of(m, "versions.dll_size");
                      const std::string modified = field_of(m, "versions.dll_modified_utc");
                      if (size.empty() && modified.empty()) return std::string();
                      return size + " bytes, modified " + modified;
                  },
                  warnings);
    return warnings;
}

}  // namespace

int run_gate(const gate_options& options, std::ostream& out, std::ostream& err) {
    std::vector<gate_limit> limits = default_gate_limits();
    if (!options.max_regression.empty()) {
        std::string problem;
        limits = parse_gate_limits(options.max_regression, metric_keys(options.figures), problem);
        if (!problem.empty()) {
            err << "frame_report: error: " << problem << " (see --help)\n";
            return exit_bad_options;
        }
    }
    std::vector<loaded> baseline, candidate;
    const bool baseline_read = load_side(options.baseline, options.figures, err, baseline);
    const bool candidate_read = load_side(options.candidate, options.figures, err, candidate);
    if (!baseline_read || !candidate_read) {
        err << "frame_report: error: not every run could be read (named above); no gate\n";
        return exit_bad_input;
    }

    gate_result result;
    result.baseline = infos_of(baseline);
    result.candidate = infos_of(candidate);
    result.metrics = gate_runs(metrics_of(baseline), metrics_of(candidate), limits);
    result.warnings = mixed_run_warnings(baseline, candidate);
    for (const std::string& w : result.warnings) err << "frame_report: warning: " << w << "\n";

    out << (options.json ? gate_json(result) : gate_table(result));
    if (!options.junit.empty() && !write_file(options.junit, gate_junit(result), err)) return exit_bad_input;
    if (!options.markdown.empty() && !write_file(options.markdown, gate_markdown(result), err)) return exit_bad_input;
    return gate_exit_code(result);
}

}  // namespace frame_report
