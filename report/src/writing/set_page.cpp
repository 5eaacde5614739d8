#include "frame_report/set_page.h"

#include <string>
#include <vector>

#include "frame_report/file_name.h"
#include "html_shell.h"
#include "metric_rows.h"
#include "run_set_rows.h"
#include "set_plot.h"

namespace frame_report {

namespace {

std::string element(const std::string& tag, const std::string& text, const std::string& css_class = "") {
    return html_element(tag, text, css_class);
}

// `numeric` marks the columns shown right-aligned.
std::string columns_table(const table& rows, const std::vector<bool>& numeric, const std::string& css_class) {
    std::string html = "<table class=\"" + css_class + "\">\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        html += r == 0 ? "<thead><tr>" : "<tr>";
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            html += element(r == 0 ? "th" : "td", rows[r][c], c < numeric.size() && numeric[c] ? "num" : "");
        html += r == 0 ? "</tr></thead>\n<tbody>\n" : "</tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

// The set tables: label first, figures between, the last column text.
std::string figures_table(const table& rows, const std::string& css_class) { return html_table(rows, true, css_class); }

std::string run_name(const std::string& set, std::size_t r) { return set + std::to_string(r + 1); }

// Each run: its number, label, file and loading warnings.
std::string runs_part(const std::vector<page_run>& runs, const std::string& set, const std::string& heading) {
    table rows = {{"Run", "Label", "File"}};
    std::vector<std::string> warnings;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        rows.push_back({run_name(set, r), runs[r].info.label, file_name_of(runs[r].info.file)});
        for (const std::string& w : runs[r].info.warnings) warnings.push_back(run_name(set, r) + ": warning: " + w);
    }
    std::string html = "<section class=\"runs\">\n" + element(heading, set.empty() ? "Runs" : "Set " + set) + "\n" +
                       columns_table(rows, {false, false, false}, "runs");
    if (!warnings.empty()) {
        html += "<ul class=\"warnings load-warnings\">\n";
        for (const std::string& w : warnings) html += element("li", w) + "\n";
        html += "</ul>\n";
    }
    return html + "</section>\n";
}

// One row of health figures per run, and every run's health warnings.
std::string health_part(const std::vector<std::pair<std::string, const std::vector<page_run>*>>& sets) {
    table rows;
    std::vector<std::string> warnings;
    for (const auto& [set, runs] : sets)
        for (std::size_t r = 0; r < runs->size(); ++r) {
            const metrics& m = *(*runs)[r].values;
            const table figures = health_rows(m);
            if (rows.empty()) {
                rows.push_back({"Run"});
                for (const auto& f : figures) rows[0].push_back(f[2].empty() ? f[0] : f[0] + " [" + f[2] + "]");
            }
            rows.push_back({run_name(set, r)});
            for (const auto& f : figures) rows.back().push_back(f[1]);
            for (const std::string& w : m.health.warnings) warnings.push_back(run_name(set, r) + ": warning: " + w);
            const std::string note = polling_period_note(m);
            if (!note.empty()) warnings.push_back(run_name(set, r) + ": " + note);
        }
    std::vector<bool> numeric(rows.empty() ? 0 : rows[0].size(), true);
    if (!numeric.empty()) numeric[0] = false;
    std::string html = "<section class=\"health\">\n<h2>Capture health of each run</h2>\n" +
                       columns_table(rows, numeric, "health");
    if (!warnings.empty()) {
        html += "<ul class=\"warnings\">\n";
        for (const std::string& w : warnings) html += element("li", w) + "\n";
        html += "</ul>\n";
    }
    return html + "</section>\n";
}

plotted_set plotted(const std::string& name, const std::vector<page_run>& runs) {
    plotted_set set{name, {}, {}, {}};
    for (const page_run& r : runs) {
        set.captures.push_back(r.data);
        set.values.push_back(r.values);
        set.options.push_back(r.options);
    }
    return set;
}

std::string plot_part(const std::vector<plotted_set>& sets) {
    return "<section class=\"plots\">\n<h2>Plots</h2>\n<figure class=\"plot\">\n" + set_plot(sets) +
           "</figure>\n</section>\n";
}

std::string runs_word(std::size_t n) { return std::to_string(n) + (n == 1 ? " run" : " runs"); }

}  // namespace

std::string html_runs(const std::vector<page_run>& runs, const std::vector<metric_spread>& spreads,
                      double outlier_threshold_pct) {
    const std::string body =
        runs_part(runs, "", "h2") + plot_part({plotted("this set", runs)}) + health_part({{"", &runs}}) +
        "<section class=\"metrics\">\n<h2>Spread across runs</h2>\n" +
        element("p", spread_note(outlier_threshold_pct), "note") + "\n" + figures_table(spread_rows(spreads), "metrics") +
        "</section>\n";
    return html_document("Set of " + runs_word(runs.size()), body);
}

std::string html_set_compare(const std::vector<page_run>& a, const std::vector<page_run>& b,
                             const std::vector<metric_difference>& differences) {
    const std::string body =
        runs_part(a, "A", "h2") + runs_part(b, "B", "h2") + plot_part({plotted("A", a), plotted("B", b)}) +
        "<section class=\"verdicts\">\n<h2>Verdicts, B against A</h2>\n" +
        element("p", set_compare_method_line, "note") + "\n" + figures_table(difference_rows(differences), "metrics") +
        "</section>\n" + health_part({{"A", &a}, {"B", &b}});
    return html_document("Set A (" + runs_word(a.size()) + ") vs set B (" + runs_word(b.size()) + ")", body);
}

}  // namespace frame_report
