#include "html_shell.h"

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

}  // namespace

std::string html_element(const std::string& tag, const std::string& text, const std::string& css_class) {
    const std::string open = css_class.empty() ? "<" + tag + ">" : "<" + tag + " class=\"" + css_class + "\">";
    return open + escape_xml(text) + "</" + tag + ">";
}

std::string html_table(const table& rows, bool with_header, const std::string& css_class) {
    std::string html = "<table class=\"" + css_class + "\">\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const bool header = with_header && r == 0;
        if (header) html += "<thead>";
        if (r == (with_header ? 1 : 0)) html += "<tbody>\n";
        html += "<tr>";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const bool number = c > 0 && c + 1 < rows[r].size();
            html += html_element(header ? "th" : "td", rows[r][c], number ? "num" : "");
        }
        html += "</tr>";
        html += header ? "</thead>\n" : "\n";
    }
    if (rows.size() > (with_header ? 1u : 0u)) html += "</tbody>\n";
    return html + "</table>\n";
}

std::string html_list(const std::vector<std::string>& items, const std::string& prefix, const std::string& css_class) {
    if (items.empty()) return {};
    std::string html = "<ul class=\"" + css_class + "\">\n";
    for (const std::string& item : items) html += html_element("li", prefix + item) + "\n";
    return html + "</ul>\n";
}

std::string html_document(const std::string& title, const std::string& body_html) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n" +
           html_element("title", title) + "\n<style>" + page_style + "</style>\n</head>\n<body>\n" +
           body_html +
           "<footer>Written by frame_report; report/README.md defines every figure exactly as computed.</footer>\n"
           "</body>\n</html>\n";
}

}  // namespace frame_report
