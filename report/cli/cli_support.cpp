#include "cli_support.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace frame_report {

namespace {

namespace fs = std::filesystem;

bool same_file(const std::string& a, const std::string& b) {
    std::error_code error;
    return a == b || fs::equivalent(a, b, error);
}

}  // namespace

std::optional<std::string> capture_of_metadata_file(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".json") return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    const nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
    // An analyser session holds "Runs"; the controller's metadata a "capture" object.
    if (!document.is_object() || document.contains("Runs") || !document.contains("capture") ||
        !document.at("capture").is_object())
        return std::nullopt;
    const nlohmann::json& capture = document.at("capture");
    const fs::path beside = fs::path(path).parent_path();
    if (capture.contains("file") && capture.at("file").is_string() && !capture.at("file").get<std::string>().empty())
        return (beside / fs::u8path(capture.at("file").get<std::string>())).string();
    return fs::path(path).replace_extension(".csv").string();
}

std::optional<std::vector<loaded>> load_all(const std::vector<std::string>& given, std::ostream& err,
                                            const metric_options& figures, bool keep_rows,
                                            const read_options& choice) {
    std::vector<std::string> paths;
    for (const std::string& path : given) {
        const std::optional<std::string> capture = capture_of_metadata_file(path);
        if (!capture) {
            paths.push_back(path);
            continue;
        }
        if (std::any_of(given.begin(), given.end(), [&](const std::string& p) { return same_file(p, *capture); }) ||
            std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return same_file(p, *capture); }))
            continue;  // read as its capture's metadata
        std::error_code error;
        if (!fs::exists(*capture, error)) {
            err << "frame_report: error: " << path << ": metadata of the capture " << *capture
                << ", which is not there\n";
            return std::nullopt;
        }
        paths.push_back(*capture);
    }
    std::vector<loaded> all;
    for (const std::string& path : paths) {
        std::string problem;
        const std::optional<capture_metadata> metadata = load_capture_metadata(path, problem);
        if (!problem.empty()) err << "frame_report: warning: " << problem << "\n";
        for (load_result& result : load_captures(path, choice)) {
            if (!result.ok()) {
                err << "frame_report: error: " << result.error->to_string() << "\n";
                return std::nullopt;
            }
            for (const std::string& warning : result.data.warnings) err << "frame_report: warning: " << warning << "\n";
            loaded l;
            l.data = std::move(result.data);
            metric_options options = figures;
            if (metadata) apply_capture_metadata(*metadata, l.data, options);
            l.values = compute_metrics(l.data, options);
            l.options = options;
            if (!keep_rows) std::vector<frame_row>().swap(l.data.rows);
            l.metadata = metadata;
            l.metadata_problem = problem;
            l.path = path;
            l.info = {metadata && !metadata->label.empty() ? metadata->label : file_name_of(l.data.source),
                      l.data.source, l.data.warnings, figure_warnings(l.values)};
            all.push_back(std::move(l));
        }
    }
    return all;
}

bool write_file(const std::string& path, const std::string& content, std::ostream& err) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    file.flush();
    if (file) return true;
    err << "frame_report: error: " << path << ": cannot write file\n";
    return false;
}

std::vector<metrics> metrics_of(const std::vector<loaded>& captures) {
    std::vector<metrics> list;
    for (const loaded& l : captures) list.push_back(l.values);
    return list;
}

std::vector<run_info> infos_of(const std::vector<loaded>& captures) {
    std::vector<run_info> list;
    for (const loaded& l : captures) list.push_back(l.info);
    return list;
}

}  // namespace frame_report
