#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "frame_report/outputs.h"
#include "number_format.h"
#include "statistics.h"

namespace frame_report {

namespace {

constexpr double image_width = 1000;
constexpr double panel_height = 330;
constexpr double area_left = 80, area_width = 880;
constexpr double area_top_offset = 40, area_height = 220;

struct point {
    double x, y;
};

struct series {
    std::string name;
    std::string color;
    std::vector<point> points;
};

// A panel's plot area on the page and the data range it shows.
struct panel {
    double top = 0;
    double x_min = 0, x_max = 1, y_min = 0, y_max = 1;

    double area_top() const { return top + area_top_offset; }
    double px(double x) const { return area_left + (x - x_min) / (x_max - x_min) * area_width; }
    double py(double y) const { return area_top() + area_height - (y - y_min) / (y_max - y_min) * area_height; }
};

// Keeps a range drawable when all values are equal.
void widen_if_flat(double& low, double& high) {
    if (high - low < 1e-9) low -= 0.5, high += 0.5;
}

std::string escape_xml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

int tick_decimals(double range) { return range < 1 ? 3 : range < 10 ? 2 : 1; }

std::string open_panel(const std::string& id, const std::string& title, const std::string& x_label,
                       const std::string& y_label, const panel& p) {
    std::ostringstream svg;
    svg << "<g id=\"" << id << "\" class=\"panel\" data-x-min=\"" << fixed(p.x_min, 6) << "\" data-x-max=\""
        << fixed(p.x_max, 6) << "\" data-y-min=\"" << fixed(p.y_min, 6) << "\" data-y-max=\"" << fixed(p.y_max, 6)
        << "\">\n";
    svg << "<text x=\"" << area_left << "\" y=\"" << fixed(p.top + 24, 2) << "\" font-size=\"16\">"
        << escape_xml(title) << "</text>\n";
    svg << "<rect class=\"plot-area\" x=\"" << area_left << "\" y=\"" << fixed(p.area_top(), 2) << "\" width=\""
        << area_width << "\" height=\"" << area_height << "\" fill=\"none\" stroke=\"#888\"/>\n";
    for (int i = 0; i <= 4; ++i) {
        const double x = p.x_min + (p.x_max - p.x_min) * i / 4.0;
        const double y = p.y_min + (p.y_max - p.y_min) * i / 4.0;
        svg << "<text class=\"x-tick\" x=\"" << fixed(p.px(x), 2) << "\" y=\""
            << fixed(p.area_top() + area_height + 16, 2) << "\" font-size=\"11\" text-anchor=\"middle\">"
            << fixed(x, tick_decimals(p.x_max - p.x_min)) << "</text>\n";
        svg << "<text class=\"y-tick\" x=\"" << area_left - 6 << "\" y=\"" << fixed(p.py(y) + 4, 2)
            << "\" font-size=\"11\" text-anchor=\"end\">" << fixed(y, tick_decimals(p.y_max - p.y_min)) << "</text>\n";
    }
    svg << "<text x=\"" << area_left + area_width / 2 << "\" y=\"" << fixed(p.area_top() + area_height + 36, 2)
        << "\" font-size=\"12\" text-anchor=\"middle\">" << escape_xml(x_label) << "</text>\n";
    svg << "<text x=\"18\" y=\"" << fixed(p.area_top() + area_height / 2, 2)
        << "\" font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 18 "
        << fixed(p.area_top() + area_height / 2, 2) << ")\">" << escape_xml(y_label) << "</text>\n";
    return svg.str();
}

std::string legend(const std::vector<series>& lines, const panel& p) {
    std::ostringstream svg;
    double x = area_left + area_width;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        x -= 12 + 7.0 * static_cast<double>(it->name.size()) + 24;
        svg << "<rect x=\"" << fixed(x, 1) << "\" y=\"" << fixed(p.top + 14, 2) << "\" width=\"12\" height=\"12\" fill=\""
            << it->color << "\"/><text x=\"" << fixed(x + 16, 1) << "\" y=\"" << fixed(p.top + 24, 2)
            << "\" font-size=\"12\">" << escape_xml(it->name) << "</text>\n";
    }
    return svg.str();
}

std::string polyline(const series& s, const panel& p) {
    std::ostringstream svg;
    svg << "<polyline class=\"series\" data-series=\"" << escape_xml(s.name) << "\" data-points=\""
        << s.points.size() << "\" fill=\"none\" stroke=\"" << s.color << "\" stroke-width=\"1\" points=\"";
    for (std::size_t i = 0; i < s.points.size(); ++i)
        svg << (i ? " " : "") << fixed(p.px(s.points[i].x), 2) << ',' << fixed(p.py(s.points[i].y), 2);
    svg << "\"/>\n";
    return svg.str();
}

// Both axes start at zero and end at the largest value drawn.
std::string line_panel(const std::string& id, const std::string& title, const std::string& x_label,
                       const std::string& y_label, std::vector<series> lines, panel p) {
    p.x_min = 0, p.x_max = 0, p.y_min = 0, p.y_max = 0;
    for (const series& s : lines)
        for (const point& pt : s.points) {
            p.x_max = std::max(p.x_max, pt.x);
            p.y_max = std::max(p.y_max, pt.y);
        }
    if (p.x_max <= 0) p.x_max = 1;
    if (p.y_max <= 0) p.y_max = 1;
    std::string svg = open_panel(id, title, x_label, y_label, p);
    // Drawn last to first so the first series (the frame interval, or A) is on top.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) svg += polyline(*it, p);
    return svg + legend(lines, p) + "</g>\n";
}

const char* const capture_colors[] = {"#1f5fbf", "#d2572a"};

std::string label_for(const std::vector<const capture*>& captures, std::size_t i) {
    if (captures.size() == 1) return "frame";
    return std::string(i == 0 ? "A: " : "B: ") + captures[i]->source;
}

std::vector<series> frame_time_lines(const std::vector<const capture*>& captures) {
    std::vector<series> lines;
    for (std::size_t c = 0; c < captures.size(); ++c) {
        const std::vector<frame_row>& rows = captures[c]->rows;
        series frame{label_for(captures, c), capture_colors[c], {}};
        for (const frame_row& row : rows)
            if (row.has_interval) frame.points.push_back({row.clock_s - rows.front().clock_s, row.frame_ms});
        lines.push_back(frame);
    }
    // The thread and GPU times only fit on the page without a second capture.
    if (captures.size() == 1) {
        const std::vector<frame_row>& rows = captures.front()->rows;
        series game{"game", "#2a9d4b", {}}, draw{"draw", "#9b59b6", {}}, gpu{"gpu", "#c0392b", {}};
        for (const frame_row& row : rows) {
            const double t = row.clock_s - rows.front().clock_s;
            game.points.push_back({t, row.game_ms});
            draw.points.push_back({t, row.draw_ms});
            gpu.points.push_back({t, row.gpu_ms});
        }
        lines.push_back(game);
        lines.push_back(draw);
        lines.push_back(gpu);
    }
    return lines;
}

std::vector<series> percentile_lines(const std::vector<const capture*>& captures) {
    std::vector<series> lines;
    for (std::size_t c = 0; c < captures.size(); ++c) {
        const std::vector<double> sorted = sorted_copy(captures[c]->frame_intervals_ms());
        series s{label_for(captures, c), capture_colors[c], {}};
        const double last = static_cast<double>(sorted.size() > 1 ? sorted.size() - 1 : 1);
        for (std::size_t i = 0; i < sorted.size(); ++i) s.points.push_back({100.0 * static_cast<double>(i) / last, sorted[i]});
        lines.push_back(s);
    }
    return lines;
}

// Shared bins over all captures; bar heights are the share of each capture's
// intervals so captures of different length compare fairly.
std::string histogram_panel(const std::vector<const capture*>& captures, panel p) {
    std::vector<std::vector<double>> intervals;
    double low = 0, high = 0;
    std::size_t most = 0;
    for (const capture* cap : captures) {
        intervals.push_back(cap->frame_intervals_ms());
        const auto [lo, hi] = std::minmax_element(intervals.back().begin(), intervals.back().end());
        low = intervals.size() == 1 ? *lo : std::min(low, *lo);
        high = intervals.size() == 1 ? *hi : std::max(high, *hi);
        most = std::max(most, intervals.back().size());
    }
    widen_if_flat(low, high);
    const auto bins = static_cast<std::size_t>(
        std::clamp(std::ceil(std::sqrt(static_cast<double>(most))), 5.0, 60.0));
    const double bin_width = (high - low) / static_cast<double>(bins);

    std::vector<std::vector<std::size_t>> counts(captures.size(), std::vector<std::size_t>(bins, 0));
    double top_share = 0;
    for (std::size_t c = 0; c < captures.size(); ++c) {
        for (double v : intervals[c])
            ++counts[c][std::min(bins - 1, static_cast<std::size_t>((v - low) / bin_width))];
        for (std::size_t n : counts[c])
            top_share = std::max(top_share, 100.0 * static_cast<double>(n) / static_cast<double>(intervals[c].size()));
    }
    p.x_min = low, p.x_max = high, p.y_min = 0, p.y_max = top_share;

    std::ostringstream svg;
    svg << open_panel("histogram", "Frame interval histogram (" + std::to_string(bins) + " bins)", "frame interval (ms)",
                      "share of frames (%)", p);
    std::vector<series> keys;
    const double bar_px = area_width / static_cast<double>(bins) / static_cast<double>(captures.size());
    for (std::size_t c = 0; c < captures.size(); ++c) {
        const std::string name = label_for(captures, c);
        keys.push_back({name, capture_colors[c], {}});
        svg << "<g class=\"histogram-bars\" data-series=\"" << escape_xml(name) << "\" fill=\"" << capture_colors[c]
            << "\">\n";
        for (std::size_t b = 0; b < bins; ++b) {
            const double share = 100.0 * static_cast<double>(counts[c][b]) / static_cast<double>(intervals[c].size());
            const double x = p.px(low + bin_width * static_cast<double>(b)) + bar_px * static_cast<double>(c);
            svg << "<rect data-count=\"" << counts[c][b] << "\" data-from=\""
                << fixed(low + bin_width * static_cast<double>(b), 4) << "\" x=\"" << fixed(x, 2) << "\" y=\""
                << fixed(p.py(share), 2) << "\" width=\"" << fixed(bar_px, 2) << "\" height=\""
                << fixed(p.py(0) - p.py(share), 2) << "\"/>\n";
        }
        svg << "</g>\n";
    }
    svg << legend(keys, p) << "</g>\n";
    return svg.str();
}

}  // namespace

std::string svg_plot(const std::vector<const capture*>& captures) {
    const double height = panel_height * 3 + 20;
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << image_width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << image_width << ' ' << height << "\" font-family=\"sans-serif\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    if (captures.empty()) return svg.str() + "</svg>\n";

    std::string title = "Frame time over the capture";
    if (captures.size() == 1) title += ": " + captures.front()->source;
    panel p;
    p.top = 0;
    svg << line_panel("frame-time", title, "time since first frame (s)", "ms", frame_time_lines(captures), p);
    p.top = panel_height;
    svg << histogram_panel(captures, p);
    p.top = panel_height * 2;
    svg << line_panel("percentiles", "Frame interval by percentile", "percentile", "frame interval (ms)",
                      percentile_lines(captures), p);
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace frame_report
