#include "html_shell.h"

#include "xml_escape.h"

namespace frame_report {

namespace {

// Everything on the page inline: no scripts, fonts or pictures from elsewhere.
const char* const page_style = R"(
body { font-family: system-ui, sans-serif; color: #222; margin: 0 auto; padding: 0.6em 1.5em 2em; max-width: 68em; line-height: 1.35; }
h1 { font-size: 1.5em; margin: 0.3em 0 0.6em; overflow-wrap: anywhere; }
h2 { font-size: 1.2em; margin: 1.4em 0 0.4em; border-bottom: 1px solid #ccc; padding-bottom: 0.15em; overflow-wrap: anywhere; }
h3 { font-size: 1em; margin: 1em 0 0.3em; }
h4 { font-size: 0.9em; margin: 0.6em 0 0.15em; color: #444; }
table { border-collapse: collapse; font-size: 0.9em; }
th, td { padding: 0.15em 0.7em; text-align: left; vertical-align: top; }
th { border-bottom: 1px solid #999; }
tbody tr:nth-child(odd) { background: #f3f5f8; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.unit { color: #555; white-space: nowrap; }
.note, .no-metadata { color: #555; font-style: italic; overflow-wrap: anywhere; }
footer { margin-top: 2em; color: #777; font-size: 0.85em; }

/* The headline: the answer in large type, the limiter as one bar, the health in one word. */
.headline { margin: 0 0 0.8em; padding-bottom: 0.8em; border-bottom: 2px solid #d5dbe3; }
.headline h1, .headline h2 { font-size: 1.45em; margin: 0.2em 0 0.1em; border: 0; padding: 0; }
.tag { display: inline-block; font-size: 0.72em; font-weight: 500; background: #e6edf7; color: #1f4f99; border-radius: 0.3em; padding: 0.05em 0.45em; vertical-align: 0.1em; overflow-wrap: anywhere; }
.about { color: #555; margin: 0 0 0.7em; overflow-wrap: anywhere; }
.headline-row { display: grid; grid-template-columns: 1fr minmax(12em, 17em); align-items: start; gap: 0.8em 1.5em; }
@media (max-width: 50em) { .headline-row { grid-template-columns: 1fr; } }
.figures { display: flex; flex-wrap: wrap; gap: 0.5em 1.6em; margin: 0; }
.figures dt, .limiter-title, .verdict-title { font-size: 0.85em; color: #555; }
.figures dt[title], .headline-compare th[title] { cursor: help; }
.figures dd { margin: 0; }
.figures .value, .headline-compare .big .value { font-size: 2.15em; font-weight: 650; line-height: 1.1; font-variant-numeric: tabular-nums; white-space: nowrap; }
.figures .unit, .headline-compare .unit { color: #666; margin-left: 0.3em; }
.rests-on { display: block; font-size: 0.8em; color: #8a5a00; }
.verdict { border-radius: 0.4em; padding: 0.4em 0.8em; border-left: 6px solid; }
.verdict-good { background: #e7f5ea; border-color: #2a8a46; }
.verdict-caution { background: #fff4d6; border-color: #d99a00; }
.verdict-poor { background: #fde7e5; border-color: #c0392b; }
.verdict-title, .verdict-reason { display: block; }
.verdict-word { display: block; font-size: 1.6em; font-weight: 650; line-height: 1.15; }
.verdict-reason { font-size: 0.9em; overflow-wrap: anywhere; }
.limiter { margin-top: 0.7em; }
.limiter-bar { display: flex; height: 1.1em; border-radius: 0.25em; overflow: hidden; background: #eee; margin: 0.15em 0 0.25em; }
.limiter-bar span { display: block; height: 100%; }
.limiter-key { list-style: none; display: flex; flex-wrap: wrap; gap: 0.1em 1.5em; padding: 0; margin: 0; font-size: 0.9em; }
.limiter-key .share { font-weight: 600; }
.swatch { display: inline-block; width: 0.8em; height: 0.8em; border-radius: 0.15em; margin-right: 0.35em; vertical-align: -0.05em; }
.seg-game { background: #2a9d4b; }
.seg-render { background: #9b59b6; }
.seg-gpu { background: #c0392b; }
.seg-waiting { background: #b3bcc8; }
.headline-compare { width: 100%; font-size: 1em; }
.headline-compare tbody tr { background: none; border-bottom: 1px solid #e3e7ec; }
.headline-compare th, .headline-compare td { padding: 0.2em 0.7em; vertical-align: middle; }
.headline-compare tbody th { white-space: nowrap; font-weight: 600; border: 0; }
.headline-compare thead th { border-bottom: 2px solid #d5dbe3; vertical-align: bottom; font-weight: normal; }
.headline-compare .side { width: 40%; }
.headline-compare .capture-name { font-size: 1.15em; font-weight: 600; overflow-wrap: anywhere; }
.headline-compare .about { margin: 0; font-size: 0.85em; }
.headline-compare .big .value { font-size: 1.6em; }
.headline-compare .rests-on { display: inline; margin-left: 0.6em; }
.headline-compare td.change, .headline-compare th.change { text-align: center; color: #333; white-space: nowrap; font-variant-numeric: tabular-nums; }
.headline-compare .limiter { margin: 0; }
.headline-compare .limiter-title, .headline-compare .verdict-title { display: none; }
.headline-compare .limiter-key { font-size: 0.8em; gap: 0 1em; }
.headline-compare .verdict { padding: 0.15em 0.6em; }
.headline-compare .verdict-word { display: inline; font-size: 1.1em; margin-right: 0.4em; }
.headline-compare .verdict-reason { display: inline; font-size: 0.85em; }

/* Warnings that qualify the figures sit right under the headline. */
.warnings { background: #fff6dc; border-left: 4px solid #e0a800; padding: 0.4em 0.8em 0.4em 1.8em; margin: 0.6em 0; overflow-wrap: anywhere; }

figure.plot { margin: 0.6em 0; }
figure.plot svg { display: block; width: 100%; height: auto; border: 1px solid #ddd; box-sizing: border-box; }

/* The metric table in groups; each label opens its definition. */
.metric-groups { display: grid; grid-template-columns: repeat(auto-fill, minmax(30em, 1fr)); gap: 0 2em; align-items: start; }
.metric-groups.wide { grid-template-columns: 1fr; }
table.metrics { width: 100%; }
table.metrics td:first-child { width: 100%; }
details.definition summary { cursor: help; list-style: none; text-decoration: underline dotted #999; text-underline-offset: 0.2em; }
details.definition summary::-webkit-details-marker { display: none; }
details.definition[open] summary { text-decoration: none; font-weight: 600; }
details.definition p { margin: 0.15em 0 0.35em; font-size: 0.92em; color: #444; }

/* Metadata, folded at the bottom. */
details.metadata { margin-top: 1.8em; border-top: 1px solid #ccc; }
details.metadata > summary { font-size: 1.2em; font-weight: 600; cursor: pointer; padding: 0.4em 0; }
.metadata-groups { display: grid; grid-template-columns: repeat(auto-fill, minmax(22em, 1fr)); gap: 0.2em 1.5em; align-items: start; }
table.metadata { width: 100%; }
table.metadata td:first-child { font-family: ui-monospace, monospace; color: #555; white-space: nowrap; width: 1%; }
table.metadata td:last-child { overflow-wrap: anywhere; }
.side-by-side { display: grid; grid-template-columns: 1fr 1fr; gap: 0 2em; align-items: start; }
.side-by-side .metadata-groups { grid-template-columns: 1fr; }
@media (max-width: 60em) { .side-by-side { display: block; } }

/* Paper (A4 or Letter): plots, the headline and table groups stay whole; colours print; the metadata unfolds. */
@media print {
  @page { margin: 12mm; }
  body { max-width: none; padding: 0; font-size: 10pt; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  figure.plot, .headline, .verdict, .limiter, section.metric-group, tr, .metadata-groups > div { break-inside: avoid; }
  h1, h2, h3, h4, summary { break-after: avoid; }
  figure.plot svg { width: 100%; height: auto; border: 0; }
  .metric-groups { display: block; }
  details.metadata::details-content { content-visibility: visible; display: block; }
  details.metadata > summary { list-style: none; }
}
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

std::string html_document(const std::string& title, const std::string& body_html, bool title_heading) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n" +
           html_element("title", title) + "\n<style>" + page_style + "</style>\n</head>\n<body>\n" +
           (title_heading ? html_element("h1", title) + "\n" : std::string()) + body_html +
           "<footer>Written by frame_report; report/README.md defines every figure exactly as computed.</footer>\n"
           "</body>\n</html>\n";
}

}  // namespace frame_report
