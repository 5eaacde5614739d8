#include "frame_report/html_page.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "frame_report/file_name.h"
#include "frame_report/outputs.h"
#include "frame_report/run_set_outputs.h"
#include "metric_rows.h"
#include "xml_escape.h"

namespace frame_report {

namespace {

// Everything on the page inline: no scripts, fonts or pictures from elsewhere.
const char* const page_style = R"(
body { font-family: system-ui, sans-serif; color: #222; margin: 0 auto; padding: 1em 1.5em 2em; max-width: 68em; line-height: 1.35; }
h1 { font-size: 1.5em; margin: 0.3em 0 0.6em; overflow-wrap: anywhere; }
h2 { font-size: 1.2em; margin: 1.4em 0 0.4em; border-bottom: 1px solid #ccc; padding-bottom: 0.15em; overflow-wrap: anywhere; }
h3 { font-size: 1em; margin: 1em 0 0.3em; }
table { border-collapse: collapse; font-size: 0.9em; }
th, td { padding: 0.15em 0.7em; text-align: left; vertical-align: top; }
th { border-bottom: 1px solid #999; }
tbody tr:nth-child(odd) { background: #f3f5f8; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
.metadata-groups { display: grid; grid-template-columns: repeat(auto-fill, minmax(22em, 1fr)); gap: 0.2em 1.5em; align-items: start; }
h4 { font-size: 0.9em; margin: 0.6em 0 0.15em; color: #444; }
table.metadata { width: 100%; }
table.metadata td:first-child { font-family: ui-monospace, monospace; color: #555; white-space: nowrap; width: 1%; }
table.metadata td:last-child { overflow-wrap: anywhere; }
.side-by-side { display: grid; grid-template-columns: 1fr 1fr; gap: 0 2em; align-items: start; }
.side-by-side > section { display: contents; }
#capture-a > * { grid-column: 1; }
#capture-b > * { grid-column: 2; }
.side-by-side h2 { grid-row: 1; }
.side-by-side .metadata { grid-row: 2; }
.side-by-side .load-warnings { grid-row: 3; }
.side-by-side .health { grid-row: 4; }
@media (max-width: 60em) { .side-by-side { display: block; } }
.warnings { background: #fff6dc; border-left: 4px solid #e0a800; padding: 0.4em 0.8em 0.4em 1.8em; margin: 0.6em 0; overflow-wrap: anywhere; }
.note, .no-metadata { color: #555; font-style: italic; overflow-wrap: anywhere; }
figure.plot { margin: 0.5em 0; }
figure.plot svg { display: block; max-width: 100%; height: auto; border: 1px solid #ddd; }
footer { margin-top: 2em; color: #777; font-size: 0.85em; }
)";

std::string element(const std::string& tag, const std::string& text, const std::string& css_class = "") {
    const std::string open = css_class.empty() ? "<" + tag + ">" : "<" + tag + " class=\"" + css_class + "\">";
    return open + escape_xml(text) + "</" + tag + ">";
}

// Numbers sit between the first column (label) and the last (unit), as in the text table.
std::string html_table(const table& rows, bool with_header, const std::string& css_class) {
    std::string html = "<table class=\"" + css_class + "\">\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const bool header = with_header && r == 0;
        if (header) html += "<thead>";
        if (r == (with_header ? 1 : 0)) html += "<tbody>\n";
        html += "<tr>";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const bool number = c > 0 && c + 1 < rows[r].size();
            html += element(header ? "th" : "td", rows[r][c], number ? "num" : "");
        }
        html += "</tr>";
        html += header ? "</thead>\n" : "\n";
    }
    if (rows.size() > (with_header ? 1u : 0u)) html += "</tbody>\n";
    return html + "</table>\n";
}

std::string list_of(const std::vector<std::string>& items, const std::string& prefix, const std::string& css_class) {
    if (items.empty()) return {};
    std::string html = "<ul class=\"" + css_class + "\">\n";
    for (const std::string& item : items) html += element("li", prefix + item) + "\n";
    return html + "</ul>\n";
}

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
    std::string html = "<section class=\"metadata\">\n" + element(heading, "Metadata") + "\n";
    if (c.metadata) {
        html += "<div class=\"metadata-groups\">\n";
        for (const auto& [group, rows] : metadata_groups(*c.metadata))
            html += "<div>" + element("h4", group) + "\n" + html_table(rows, false, "metadata") + "</div>\n";
        html += "</div>\n";
    } else if (!c.metadata_problem.empty()) {
        html += element("p", "Metadata not read: " + c.metadata_problem, "no-metadata") + "\n";
    } else if (c.data->format == "analyser-json") {  // its metadata would be the session file itself
        html += element("p", "No metadata file: an analyser session has none beside it.", "no-metadata") + "\n";
    } else {
        html += element("p", "No metadata file beside this capture (" +
                                 file_name_of(metadata_path_for(c.data->source)) + ").",
                        "no-metadata") +
                "\n";
    }
    return html + "</section>\n";
}

std::string load_warnings_part(const page_capture& c, const std::string& heading) {
    if (c.data->warnings.empty()) return {};
    return "<section class=\"load-warnings\">\n" + element(heading, "Warnings") + "\n" +
           list_of(c.data->warnings, "warning: ", "warnings") + "</section>\n";
}

std::string health_part(const metrics& m, const std::string& heading) {
    std::string html = "<section class=\"health\">\n" + element(heading, "Capture health") + "\n" +
                       html_table(health_rows(m), false, "health");
    const std::string note = polling_period_note(m);
    if (!note.empty()) html += element("p", "(" + note + ")", "note") + "\n";
    return html + list_of(m.health.warnings, "warning: ", "warnings") + "</section>\n";
}

std::string plot_part(const std::vector<const capture*>& captures, const std::string& heading) {
    std::string svg = svg_plot(captures);
    if (svg.rfind("<?xml", 0) == 0) svg.erase(0, svg.find('\n') + 1);  // a declaration is out of place in HTML
    return "<section class=\"plots\">\n" + element(heading, "Plots") + "\n<figure class=\"plot\">\n" + svg + "</figure>\n</section>\n";
}

// Metadata, warnings from loading and health: what a capture's section opens with.
std::string about_capture(const page_capture& c, const std::string& heading) {
    return metadata_part(c, heading) + load_warnings_part(c, heading) + health_part(*c.values, heading);
}

std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n" +
           element("title", title) + "\n<style>" + page_style + "</style>\n</head>\n<body>\n" + element("h1", title) +
           "\n" + body +
           "<footer>Written by frame_report; report/README.md defines every figure exactly as computed.</footer>\n"
           "</body>\n</html>\n";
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
        if (captures.size() > 1) body += element("h2", name) + "\n";
        body += about_capture(c, heading) + "<section class=\"metrics\">\n" + element(heading, "Metrics") + "\n" +
                html_table(metric_rows(*c.values), true, "metrics") + "</section>\n" + plot_part({c.data}, heading) +
                "</section>\n";
    }
    return page(title, body);
}

std::string html_compare(const page_capture& a, const page_capture& b) {
    const std::string name_a = file_name_of(a.data->source), name_b = file_name_of(b.data->source);
    std::string body = "<div class=\"side-by-side\">\n";
    const std::string sides[] = {"A: " + name_a, "B: " + name_b};
    const page_capture* captures[] = {&a, &b};
    for (int i = 0; i < 2; ++i)
        body += "<section class=\"capture\" id=\"capture-" + std::string(i == 0 ? "a" : "b") + "\">\n" +
                element("h2", sides[i]) + "\n" + about_capture(*captures[i], "h3") + "</section>\n";
    body += "</div>\n<section class=\"metrics\">\n<h2>Metrics, A against B</h2>\n" +
            html_table(compare_rows(*a.values, *b.values), true, "metrics") +
            element("p", single_run_note, "note") + "\n</section>\n" + plot_part({a.data, b.data}, "h2");
    return page(name_a + " vs " + name_b, body);
}

}  // namespace frame_report
