#include <algorithm>
#include <cmath>
#include <fstream>

#include "frame_report/metric_list.h"
#include "frame_report/outputs.h"
#include "number_format.h"

namespace frame_report {

namespace {

// Quotes a field only when it would otherwise break the row.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::size_t field_count(const std::string& header) {
    return static_cast<std::size_t>(std::count(header.begin(), header.end(), ',')) + 1;
}

}  // namespace

std::string append_summary_csv(const std::string& path, const std::vector<metrics>& runs,
                               const std::vector<std::string>& labels) {
    if (runs.empty()) return {};
    std::string header = "file,label";
    for (const metric_entry& e : list_metrics(runs.front())) header += ',' + e.key;

    std::string existing;
    {
        std::ifstream in(path, std::ios::binary);
        if (in) std::getline(in, existing);
    }
    if (!existing.empty() && existing.back() == '\r') existing.pop_back();
    if (!existing.empty() && existing != header)
        return path + ": its header has other columns than this run writes (" + std::to_string(field_count(existing)) +
               " there, " + std::to_string(field_count(header)) +
               " here: other --below-fps rates, or another version); give a new file";

    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return path + ": cannot open for appending";
    if (existing.empty()) out << header << "\n";
    for (std::size_t r = 0; r < runs.size(); ++r) {
        out << csv_field(runs[r].source) << ',' << csv_field(r < labels.size() ? labels[r] : std::string());
        // Two more decimals than the table so the file keeps useful precision;
        // an undefined value stays an empty field.
        for (const metric_entry& e : list_metrics(runs[r])) {
            out << ',';
            if (std::isfinite(e.value)) out << fixed(e.value, e.decimals == 0 ? 0 : e.decimals + 2);
        }
        out << "\n";
    }
    out.flush();
    if (!out) return path + ": write failed";
    return {};
}

}  // namespace frame_report
