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

bool is_empty_or_missing(const std::string& path) {
    std::ifstream existing(path, std::ios::binary);
    return !existing || existing.peek() == std::char_traits<char>::eof();
}

}  // namespace

std::string append_summary_csv(const std::string& path, const std::vector<metrics>& runs) {
    const bool needs_header = is_empty_or_missing(path);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return path + ": cannot open for appending";
    if (needs_header && !runs.empty()) {
        out << "file";
        for (const metric_entry& e : list_metrics(runs.front())) out << ',' << e.key;
        out << "\n";
    }
    for (const metrics& m : runs) {
        out << csv_field(m.source);
        // Two more decimals than the table so the file keeps useful precision;
        // an undefined value stays an empty field.
        for (const metric_entry& e : list_metrics(m)) {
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
