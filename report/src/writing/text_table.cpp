#include <algorithm>
#include <string>
#include <vector>

#include "frame_report/frame_report.h"
#include "frame_report/outputs.h"
#include "metric_rows.h"
#include "text_columns.h"

namespace frame_report {

std::string render(const table& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string pad(widths[c] - row[c].size(), ' ');
            const bool left_aligned = c == 0 || c + 1 == row.size();
            line += c == 0 ? "" : "  ";
            line += left_aligned ? row[c] + pad : pad + row[c];
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

std::string health_section(const metrics& m) {
    table rows = health_rows(m);
    for (auto& row : rows) row[0] = "  " + row[0];
    std::string text = "Capture health\n" + render(rows);
    const std::string note = polling_period_note(m);
    if (!note.empty()) text += "  (" + note + ")\n";
    for (const std::string& w : m.health.warnings) text += "  warning: " + w + "\n";
    return text;
}

std::string text_table(const metrics& m) {
    // Another tool's file says where its timeline came from.
    const std::string timeline = m.format == "frame_record" ? "" : "Format: " + m.format + "; timeline: " + m.timeline + "\n";
    return "Capture: " + m.source + "\n" + timeline + health_section(m) + "\n" + render(metric_rows(m));
}

std::string compare_table(const metrics& a, const metrics& b) {
    std::string text;
    for (const metrics* side : {&a, &b}) {
        text += (side == &a ? "A: " : "B: ") + side->source + "\n";
        for (const std::string& w : figure_warnings(*side)) text += "   warning: " + w + "\n";
    }
    return text + render(compare_rows(a, b));
}

}  // namespace frame_report
