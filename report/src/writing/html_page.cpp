#include "frame_report/html_page.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "frame_report/file_name.h"
#include "frame_report/outputs.h"
#include "frame_report/run_set_outputs.h"
#include "html_shell.h"
#include "metric_rows.h"

namespace frame_report {

namespace {

// The fields under their top-level name ("capture": "label", ...), in file
// order; top-level values under "file".
std::vector<std::pair<std::string, table>> metadata_groups(const capture_metadata& metadata) {
    std::vector<std::pair<std::string, table>> groups;
    for (const auto& [key, value] : metadata.fields) {
        const std::size_t dot = key.find('.');
        const std::string group = dot == std::string::npos ? "file" : key.substr(0, dot);
        const std::string name = dot == std::string::npos ? key : key.substr(dot + 1);
        auto at = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == group; });
        if (at == groups.end()) at = groups.insert(groups.end(), {group, {}});
        at->second.push_back({name, value});
    }
    return groups;
}

std::string metadata_part(const page_capture& c, const std::string& heading) {
    std::string html = "<section class=\"metadata\">\n" + html_element(heading, "Metadata") + "\n";
    if (c.metadata) {
        html += "<div class=\"metadata-groups\">\n";
        for (const auto& [group, rows] : metadata_groups(*c.metadata))
            html += "<div>" + html_element("h4", group) + "\n" + html_table(rows, false, "metadata") + "</div>\n";
        html += "</div>\n";
    } else if (!c.metadata_problem.empty()) {
        html += html_element("p", "Metadata not read: " + c.metadata_problem, "no-metadata") + "\n";
    } else if (c.data->format == "analyser-json") {  // its metadata would be the session file itself
        html += html_element("p", "No metadata file: an analyser session has none beside it.", "no-metadata") + "\n";
    } else {
        html += html_element("p", "No metadata file beside this capture (" +
                                 file_name_of(metadata_path_for(c.data->source)) + ").",
                        "no-metadata") +
                "\n";
    }
    return html + "</section>\n";
}

std::string load_warnings_part(const page_capture& c, const std::string& heading) {
    if (c.data->warnings.empty()) return {};
    return "<section class=\"load-warnings\">\n" + html_element(heading, "Warnings") + "\n" +
           html_list(c.data->warnings, "warning: ", "warnings") + "</section>\n";
}

std::string health_part(const metrics& m, const std::string& heading) {
    std::string html = "<section class=\"health\">\n" + html_element(heading, "Capture health") + "\n" +
                       html_table(health_rows(m), false, "health");
    const std::string note = polling_period_note(m);
    if (!note.empty()) html += html_element("p", "(" + note + ")", "note") + "\n";
    return html + html_list(m.health.warnings, "warning: ", "warnings") + "</section>\n";
}

std::string plot_part(const std::vector<const capture*>& captures, const std::string& heading) {
    std::string svg = svg_plot(captures);
    if (svg.rfind("<?xml", 0) == 0) svg.erase(0, svg.find('\n') + 1);  // a declaration is out of place in HTML
    return "<section class=\"plots\">\n" + html_element(heading, "Plots") + "\n<figure class=\"plot\">\n" + svg + "</figure>\n</section>\n";
}

// Metadata, warnings from loading and health: what a capture's section opens with.
std::string about_capture(const page_capture& c, const std::string& heading) {
    return metadata_part(c, heading) + load_warnings_part(c, heading) + health_part(*c.values, heading);
}

}  // namespace

std::string html_report(const std::vector<page_capture>& captures) {
    std::string title, body;
    for (std::size_t i = 0; i < captures.size(); ++i) {
        const page_capture& c = captures[i];
        const std::string name = file_name_of(c.data->source);
        title += (i == 0 ? "" : ", ") + name;
        body += "<section class=\"capture\" id=\"capture-" + std::to_string(i + 1) + "\">\n";
        // Several captures: a heading each, their parts one level below.
        const std::string heading = captures.size() > 1 ? "h3" : "h2";
        if (captures.size() > 1) body += html_element("h2", name) + "\n";
        body += about_capture(c, heading) + "<section class=\"metrics\">\n" + html_element(heading, "Metrics") + "\n" +
                html_table(metric_rows(*c.values), true, "metrics") + "</section>\n" + plot_part({c.data}, heading) +
                "</section>\n";
    }
    return html_document(title, html_element("h1", title) + "\n" + body);
}

std::string html_compare(const page_capture& a, const page_capture& b) {
    const std::string name_a = file_name_of(a.data->source), name_b = file_name_of(b.data->source);
    std::string body = "<div class=\"side-by-side\">\n";
    const std::string sides[] = {"A: " + name_a, "B: " + name_b};
    const page_capture* captures[] = {&a, &b};
    for (int i = 0; i < 2; ++i)
        body += "<section class=\"capture\" id=\"capture-" + std::string(i == 0 ? "a" : "b") + "\">\n" +
                html_element("h2", sides[i]) + "\n" + about_capture(*captures[i], "h3") + "</section>\n";
    body += "</div>\n<section class=\"metrics\">\n<h2>Metrics, A against B</h2>\n" +
            html_table(compare_rows(*a.values, *b.values), true, "metrics") +
            html_element("p", single_run_note, "note") + "\n</section>\n" + plot_part({a.data, b.data}, "h2");
    const std::string title = name_a + " vs " + name_b;
    return html_document(title, html_element("h1", title) + "\n" + body);
}

}  // namespace frame_report
