#include <algorithm>
#include <string>
#include <vector>

#include "delta.h"
#include "frame_report/metric_list.h"
#include "frame_report/outputs.h"
#include "number_format.h"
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
    table rows;
    for (const metric_entry& e : list_metrics(m))
        if (is_health_key(e.key)) rows.push_back({"  " + e.label, fixed(e.value, e.decimals), e.unit});
    std::string text = "Capture health\n" + render(rows);
    if (!m.health.polling_period_seen)
        text += "  (polling period not visible: frames come slower than the polls; " +
                fixed(m.health.polling_period_ms, 2) + " ms assumed)\n";
    for (const std::string& w : m.health.warnings) text += "  warning: " + w + "\n";
    return text;
}

std::string text_table(const metrics& m) {
    table rows = {{"Metric", "Value", "Unit"}};
    for (const metric_entry& e : list_metrics(m))
        if (!is_health_key(e.key)) rows.push_back({e.label, fixed(e.value, e.decimals), e.unit});
    return "Capture: " + m.source + "\n" + health_section(m) + "\n" + render(rows);
}

std::string compare_table(const metrics& a, const metrics& b) {
    const std::vector<metric_entry> list_a = list_metrics(a);
    const std::vector<metric_entry> list_b = list_metrics(b);
    table rows = {{"Metric", "A", "B", "Delta", "Delta %", "Unit"}};
    for (std::size_t i = 0; i < list_a.size(); ++i) {
        const metric_entry& ea = list_a[i];
        const double vb = list_b[i].value;
        rows.push_back({ea.label, fixed(ea.value, ea.decimals), fixed(vb, ea.decimals),
                        fixed(vb - ea.value, ea.decimals), fixed(delta_percent(ea.value, vb), 1), ea.unit});
    }
    return "A: " + a.source + "\nB: " + b.source + "\n" + render(rows);
}

}  // namespace frame_report
