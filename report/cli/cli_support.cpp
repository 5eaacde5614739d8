#include "cli_support.h"

#include <fstream>

namespace frame_report {

std::optional<std::vector<loaded>> load_all(const std::vector<std::string>& paths, std::ostream& err,
                                            const metric_options& figures, bool keep_rows) {
    std::vector<loaded> all;
    for (const std::string& path : paths) {
        std::string problem;
        const std::optional<capture_metadata> metadata = load_capture_metadata(path, problem);
        if (!problem.empty()) err << "frame_report: warning: " << problem << "\n";
        for (load_result& result : load_captures(path)) {
            if (!result.ok()) {
                err << "frame_report: error: " << result.error->to_string() << "\n";
                return std::nullopt;
            }
            for (const std::string& warning : result.data.warnings) err << "frame_report: warning: " << warning << "\n";
            loaded l;
            l.data = std::move(result.data);
            l.values = compute_metrics(l.data, figures);
            if (!keep_rows) std::vector<frame_row>().swap(l.data.rows);
            l.metadata = metadata;
            l.metadata_problem = problem;
            l.path = path;
            l.info = {metadata && !metadata->label.empty() ? metadata->label : file_name_of(l.data.source),
                      l.data.source, l.data.warnings};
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
