#include "frame_report/html_page.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "delta.h"
#include "frame_report/file_name.h"
#include "frame_report/health_verdict.h"
#include "frame_report/metric_list.h"
#include "frame_report/outputs.h"
#include "frame_report/run_set_outputs.h"
#include "html_shell.h"
#include "metric_glossary.h"
#include "metric_rows.h"
#include "number_format.h"
#include "xml_escape.h"

namespace frame_report {

namespace {

std::string attribute(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + escape_xml(value) + "\"";
}

// ---- The headline: who, when, the answer in large type, the limiter, the health.

struct headline_figure {
    std::string key;  // the metric's key, as in the JSON
    std::string label;
    std::string unit;
    int decimals = 1;
    double value = 0;
    double tail_share = 0;  // > 0: the figure rests on this share of the slowest intervals
};

std::vector<headline_figure> headline_figures(const metrics& m) {
    return {
        {"fps.average", "Average FPS", "fps", 1, m.average_fps, 0},
        {"fps.low_1pct_avg", "1 % low", "fps", 1, m.low_1pct_fps, 0.01},
        {"fps.low_0_1pct_avg", "0.1 % low", "fps", 1, m.low_0_1pct_fps, 0.001},
        {"frame_time_ms.median", "Median frame time", "ms", 2, m.frame_time_ms.median, 0},
        {"frame_time_ms.p99", "P99 frame time", "ms", 2, m.frame_time_ms.p99, 0.01},
    };
}

// A tail figure resting on fewer than ten intervals says so under its value.
std::string rests_on(const metrics& m, const headline_figure& f) {
    if (f.tail_share <= 0) return {};
    const std::size_t tail = std::max<std::size_t>(tail_intervals(m, f.tail_share), 1);
    if (tail >= 10) return {};
    return html_element("span", "rests on " + std::to_string(tail) + (tail == 1 ? " interval" : " intervals"), "rests-on");
}

std::string figure_value(const headline_figure& f) {
    return "<span class=\"value\"" + attribute("data-key", f.key) + ">" + escape_xml(fixed(f.value, f.decimals)) +
           "</span>" + html_element("span", f.unit, "unit");
}

std::string headline_numbers(const metrics& m) {
    std::string html = "<dl class=\"figures\">\n";
    for (const headline_figure& f : headline_figures(m))
        html += "<div class=\"figure\"><dt" + attribute("title", metric_definition(f.key)) + ">" + escape_xml(f.label) +
                "</dt><dd>" + figure_value(f) + rests_on(m, f) + "</dd></div>\n";
    return html + "</dl>\n";
}

bool has_engine_timings(const capture& cap) {
    return cap.has_timing[static_cast<std::size_t>(component::game)] ||
           cap.has_timing[static_cast<std::size_t>(component::draw)] ||
           cap.has_timing[static_cast<std::size_t>(component::gpu)];
}

// The four limiter shares as one bar, each part in the plot's colour of its stage.
std::string limiter_bar(const page_capture& c) {
    std::string html = "<div class=\"limiter\">\n" + html_element("div", "Limited by", "limiter-title") + "\n";
    if (!has_engine_timings(*c.data))
        return html + html_element("p", "no engine timings in this capture (" + c.data->format + "): no limiter",
                                   "note") + "\n</div>\n";
    const metrics& m = *c.values;
    const struct {
        const char* css;
        const char* name;
        double pct;
    } parts[] = {{"game", "game thread", m.limited_by_game_pct},
                 {"render", "render thread", m.limited_by_render_pct},
                 {"gpu", "GPU", m.limited_by_gpu_pct},
                 {"waiting", "waiting (frame cap or sync)", m.limited_by_waiting_pct}};
    std::string bar = "<div class=\"limiter-bar\">", key = "<ul class=\"limiter-key\">\n";
    for (const auto& part : parts) {
        const std::string share = fixed(part.pct, 1) + " %";
        if (part.pct > 0)
            bar += "<span class=\"seg-" + std::string(part.css) + "\" style=\"width:" + fixed(part.pct, 2) + "%\"" +
                   attribute("title", std::string(part.name) + " " + share) + "></span>";
        key += "<li" + attribute("data-limiter", part.css) + "><span class=\"swatch seg-" + part.css + "\"></span>" +
               escape_xml(part.name) + " " + html_element("span", share, "share") + "</li>\n";
    }
    return html + bar + "</div>\n" + key + "</ul>\n</div>\n";
}

std::string health_badge(const metrics& m) {
    const health_verdict verdict = judge_health(m);
    const std::string word = health_word(verdict.level);
    return "<div class=\"verdict verdict-" + word + "\">" + html_element("span", "Capture health", "verdict-title") +
           html_element("span", word, "verdict-word") + html_element("span", verdict.reason, "verdict-reason") +
           "</div>\n";
}

std::string label_of(const page_capture& c) { return c.metadata ? c.metadata->label : std::string(); }

// "demo_game.exe · 2026-12-16 21:49:10 UTC · 577 frames over 4.00 s · “comment”"
std::string about_line(const page_capture& c) {
    std::vector<std::string> parts;
    if (c.metadata) {
        if (!c.metadata->exe_name.empty()) parts.push_back(c.metadata->exe_name);
        if (!c.metadata->start.empty())
            parts.push_back(c.metadata->start_date() + " " + c.metadata->start_time() + " UTC");
    }
    parts.push_back(std::to_string(c.values->frames) + " frames over " + fixed(c.values->duration_s, 2) + " s");
    if (c.metadata && !c.metadata->comment.empty()) parts.push_back("\u201c" + c.metadata->comment + "\u201d");
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : " \u00b7 ") + part;
    return text;
}

std::string name_and_label(const page_capture& c, const std::string& prefix = "") {
    std::string html = escape_xml(prefix + file_name_of(c.data->source));
    const std::string label = label_of(c);
    if (!label.empty()) html += " " + html_element("span", label, "tag");
    return html;
}

std::string headline(const page_capture& c, const std::string& heading) {
    return "<header class=\"headline\">\n<" + heading + " class=\"capture-name\">" + name_and_label(c) + "</" +
           heading + ">\n" + html_element("p", about_line(c), "about") + "\n<div class=\"headline-row\">\n" +
           headline_numbers(*c.values) + health_badge(*c.values) + "</div>\n" + limiter_bar(c) + "</header>\n";
}

// "+12.3 fps (+8.5 %)": signed, with a true minus sign.
std::string signed_text(double value, int decimals) {
    std::string text = fixed(value, decimals);
    if (text == "n/a") return text;
    if (std::stod(text) == 0) return text[0] == '-' ? text.substr(1) : text;  // no sign on a change that rounds to 0
    return text[0] == '-' ? "\u2212" + text.substr(1) : "+" + text;
}

std::string change_text(const headline_figure& a, double b) {
    std::string text = signed_text(b - a.value, a.decimals) + " " + a.unit;
    const double pct = delta_percent(a.value, b);
    if (std::isfinite(pct)) text += " (" + signed_text(pct, 1) + " %)";
    return text;
}

// Two headlines as one table: A's figures, the change, B's figures.
std::string compare_headline(const page_capture& a, const page_capture& b) {
    std::string html = "<table class=\"headline-compare\">\n<thead><tr><th></th>";
    const page_capture* sides[] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        const page_capture& c = *sides[i];
        if (i == 1) html += html_element("th", "Change, B \u2212 A", "change");
        html += "<th class=\"side\"" + attribute("id", i == 0 ? "headline-a" : "headline-b") + "><div class=\"capture-name\">" +
                name_and_label(c, i == 0 ? "A: " : "B: ") + "</div>" + html_element("div", about_line(c), "about") +
                "</th>";
    }
    html += "</tr></thead>\n<tbody>\n";
    const std::vector<headline_figure> figures_a = headline_figures(*a.values), figures_b = headline_figures(*b.values);
    for (std::size_t f = 0; f < figures_a.size(); ++f) {
        html += "<tr><th" + attribute("title", metric_definition(figures_a[f].key)) + ">" +
                escape_xml(figures_a[f].label) + "</th>";
        html += "<td class=\"big\" data-side=\"a\">" + figure_value(figures_a[f]) + rests_on(*a.values, figures_a[f]) +
                "</td>";
        html += html_element("td", change_text(figures_a[f], figures_b[f].value), "change");
        html += "<td class=\"big\" data-side=\"b\">" + figure_value(figures_b[f]) + rests_on(*b.values, figures_b[f]) +
                "</td></tr>\n";
    }
    html += "<tr><th>Limited by</th><td>" + limiter_bar(a) + "</td><td class=\"change\"></td><td>" + limiter_bar(b) +
            "</td></tr>\n";
    html += "<tr><th>Capture health</th><td>" + health_badge(*a.values) + "</td><td class=\"change\"></td><td>" +
            health_badge(*b.values) + "</td></tr>\n";
    return html + "</tbody>\n</table>\n";
}

// ---- Warnings: everything that qualifies the figures, right under the headline.

std::vector<std::string> capture_warnings(const page_capture& c) {
    std::vector<std::string> warnings = c.data->warnings;  // from loading: torn rows, rows left out
    warnings.insert(warnings.end(), c.values->health.warnings.begin(), c.values->health.warnings.end());
    return warnings;
}

std::string warnings_part(const std::vector<std::pair<std::string, const page_capture*>>& captures) {
    std::vector<std::string> lines;
    for (const auto& [side, c] : captures)
        for (const std::string& w : capture_warnings(*c)) lines.push_back(side + "warning: " + w);
    if (lines.empty()) return {};
    return "<section class=\"figure-warnings\">\n" + html_list(lines, "", "warnings") + "</section>\n";
}

// ---- Plots: the frame time first, then the histogram and the percentile curve.

std::string plots_part(const std::vector<const page_capture*>& shown) {
    std::vector<const capture*> captures;
    std::vector<metric_options> options;
    for (const page_capture* c : shown) captures.push_back(c->data), options.push_back(c->options);
    const plot_figures figures = svg_plot_figures(captures, options);
    return "<section class=\"plots\">\n<figure class=\"plot frame-time\">\n" + figures.frame_time +
           "</figure>\n<figure class=\"plot histogram\">\n" + figures.histogram +
           "</figure>\n<figure class=\"plot percentiles\">\n" + figures.percentiles + "</figure>\n</section>\n";
}

// ---- The metric table in groups, each label opening its definition.

std::string label_cell(const std::string& key, const std::string& label) {
    const std::string definition = metric_definition(key);
    if (definition.empty()) return html_element("td", label);
    return "<td><details class=\"definition\"><summary" + attribute("title", definition) + ">" + escape_xml(label) +
           "</summary>" + html_element("p", definition) + "</details></td>";
}

// `rows` holds one row per entry of `list` (label first, unit last); `notes`
// are shown under the group of their title.
std::string grouped_metrics(const std::vector<metric_entry>& list, const table& rows, const std::vector<std::string>& header,
                            const std::vector<std::pair<std::string, std::string>>& notes, const std::string& css_class) {
    std::string head = "<thead><tr>";
    for (std::size_t c = 0; c < header.size(); ++c)
        head += html_element("th", header[c], c > 0 && c + 1 < header.size() ? "num" : "");
    head += "</tr></thead>\n";

    std::string html = "<div class=\"" + css_class + "\">\n";
    for (const std::string& title : metric_group_titles()) {
        std::string body;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (metric_group_of(list[i].key) != title) continue;
            body += "<tr" + attribute("data-key", list[i].key) + ">" + label_cell(list[i].key, rows[i][0]);
            for (std::size_t c = 1; c < rows[i].size(); ++c)
                body += html_element("td", rows[i][c], c + 1 < rows[i].size() ? "num" : "unit");
            body += "</tr>\n";
        }
        if (body.empty()) continue;
        html += "<section class=\"metric-group\">\n" + html_element("h3", title) + "\n<table class=\"metrics\">\n" + head +
                "<tbody>\n" + body + "</tbody>\n</table>\n";
        for (const auto& [group, note] : notes)
            if (group == title) html += html_element("p", note, "note") + "\n";
        html += "</section>\n";
    }
    return html + "</div>\n";
}

std::vector<std::pair<std::string, std::string>> health_notes(const std::string& prefix, const metrics& m) {
    const std::string note = polling_period_note(m);
    if (note.empty()) return {};
    return {{metric_group_of("health.polling_period_ms"), prefix + note}};
}

std::string metrics_part(const metrics& m) {
    const std::vector<metric_entry> list = list_metrics(m);
    table rows;
    for (const metric_entry& e : list) rows.push_back({e.label, fixed(e.value, e.decimals), e.unit});
    return "<section class=\"metrics\">\n" + html_element("h2", "All figures") + "\n" +
           grouped_metrics(list, rows, {"Metric", "Value", "Unit"}, health_notes("", m), "metric-groups") +
           "</section>\n";
}

// ---- Metadata, folded at the bottom.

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

std::string metadata_fields(const page_capture& c) {
    if (c.metadata) {
        std::string html = "<div class=\"metadata-groups\">\n";
        for (const auto& [group, rows] : metadata_groups(*c.metadata))
            html += "<div>" + html_element("h4", group) + "\n" + html_table(rows, false, "metadata") + "</div>\n";
        return html + "</div>\n";
    }
    if (!c.metadata_problem.empty())
        return html_element("p", "Metadata not read: " + c.metadata_problem, "no-metadata") + "\n";
    if (c.data->format == "analyser-json")  // its metadata would be the session file itself
        return html_element("p", "No metadata file: an analyser session has none beside it.", "no-metadata") + "\n";
    return html_element("p", "No metadata file beside this capture (" + file_name_of(metadata_path_for(c.data->source)) +
                                 ").",
                        "no-metadata") +
           "\n";
}

std::string metadata_part(const std::string& summary, const std::string& fields_html) {
    return "<details class=\"metadata\">\n" + html_element("summary", summary) + "\n" + fields_html + "</details>\n";
}

std::string capture_section(const page_capture& c, std::size_t number, const std::string& heading) {
    return "<section class=\"capture\" id=\"capture-" + std::to_string(number) + "\">\n" + headline(c, heading) +
           warnings_part({{"", &c}}) + plots_part({&c}) + metrics_part(*c.values) +
           metadata_part("Metadata", metadata_fields(c)) + "</section>\n";
}

}  // namespace

std::string html_report(const std::vector<page_capture>& captures) {
    std::string title, body;
    for (std::size_t i = 0; i < captures.size(); ++i)
        title += (i == 0 ? "" : ", ") + file_name_of(captures[i].data->source);
    // One capture: its headline is the page's heading. Several: a headline each under the page's title.
    const bool several = captures.size() > 1;
    for (std::size_t i = 0; i < captures.size(); ++i) body += capture_section(captures[i], i + 1, several ? "h2" : "h1");
    return html_document(title, body, several);
}

std::string html_compare(const page_capture& a, const page_capture& b) {
    const std::string name_a = file_name_of(a.data->source), name_b = file_name_of(b.data->source);
    const std::string title = name_a + " vs " + name_b;
    std::string body = "<section class=\"headline\">\n" + compare_headline(a, b) +
                       "</section>\n" + warnings_part({{"A: ", &a}, {"B: ", &b}}) + plots_part({&a, &b});

    const std::vector<metric_entry> list = list_metrics(*a.values);
    table rows = compare_rows(*a.values, *b.values);
    const std::vector<std::string> header = rows.front();
    rows.erase(rows.begin());
    std::vector<std::pair<std::string, std::string>> notes = health_notes("A: ", *a.values);
    for (const auto& note : health_notes("B: ", *b.values)) notes.push_back(note);
    body += "<section class=\"metrics\">\n" + html_element("h2", "All figures, A against B") + "\n" +
            grouped_metrics(list, rows, header, notes, "metric-groups wide") + html_element("p", single_run_note, "note") +
            "\n</section>\n";

    const std::string fields = "<div class=\"side-by-side\">\n<section id=\"metadata-a\">\n" +
                               html_element("h3", "A: " + name_a) + "\n" + metadata_fields(a) +
                               "</section>\n<section id=\"metadata-b\">\n" + html_element("h3", "B: " + name_b) + "\n" +
                               metadata_fields(b) + "</section>\n</div>\n";
    body += metadata_part("Metadata of A and B", fields);
    return html_document(title, body);
}

}  // namespace frame_report
