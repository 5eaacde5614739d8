#include <algorithm>
#include <cmath>
#include <cstdio>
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

// Ticks at 1, 2 or 5 times a power of ten, about five across the range.
std::vector<double> round_ticks(double low, double high) {
    const double rough = (high - low) / 5.0;
    if (!(rough > 0) || !std::isfinite(rough)) return {low};
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * magnitude >= rough) {
            step = m * magnitude;
            break;
        }
    std::vector<double> ticks;
    for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; k += 1) ticks.push_back(k * step);
    return ticks;
}

// Shortest text for a round tick: "5", "0.25", "1200".
std::string tick_text(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", std::abs(value) < 1e-12 ? 0.0 : value);
    return buffer;
}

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
    for (double x : round_ticks(p.x_min, p.x_max)) {
        svg << "<line class=\"grid\" x1=\"" << fixed(p.px(x), 2) << "\" x2=\"" << fixed(p.px(x), 2) << "\" y1=\""
            << fixed(p.area_top(), 2) << "\" y2=\"" << fixed(p.area_top() + area_height, 2)
            << "\" stroke=\"#e4e4e4\" stroke-width=\"1\"/>\n";
        svg << "<text class=\"x-tick\" x=\"" << fixed(p.px(x), 2) << "\" y=\""
            << fixed(p.area_top() + area_height + 16, 2) << "\" font-size=\"11\" text-anchor=\"middle\">"
            << tick_text(x) << "</text>\n";
    }
    for (double y : round_ticks(p.y_min, p.y_max)) {
        svg << "<line class=\"grid\" x1=\"" << area_left << "\" x2=\"" << area_left + area_width << "\" y1=\""
            << fixed(p.py(y), 2) << "\" y2=\"" << fixed(p.py(y), 2) << "\" stroke=\"#e4e4e4\" stroke-width=\"1\"/>\n";
        svg << "<text class=\"y-tick\" x=\"" << area_left - 6 << "\" y=\"" << fixed(p.py(y) + 4, 2)
            << "\" font-size=\"11\" text-anchor=\"end\">" << tick_text(y) << "</text>\n";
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

// Long series become a per-pixel envelope: each pixel column keeps its lowest
// and highest value, in the order they came, so every spike stays visible and
// a full ring stays small.
std::vector<point> pixel_envelope(const std::vector<point>& points, const panel& p) {
    if (points.size() <= static_cast<std::size_t>(2 * area_width)) return points;
    std::vector<point> out;
    std::size_t i = 0;
    while (i < points.size()) {
        const long column = std::lround(p.px(points[i].x));
        std::size_t low = i, high = i, j = i;
        for (; j < points.size() && std::lround(p.px(points[j].x)) == column; ++j) {
            if (points[j].y < points[low].y) low = j;
            if (points[j].y > points[high].y) high = j;
        }
        out.push_back(points[std::min(low, high)]);
        if (low != high) out.push_back(points[std::max(low, high)]);
        i = j;
    }
    return out;
}

std::string polyline(const series& s, const panel& p) {
    const std::vector<point> drawn = pixel_envelope(s.points, p);
    std::ostringstream svg;
    svg << "<polyline class=\"series\" data-series=\"" << escape_xml(s.name) << "\" data-points=\""
        << s.points.size() << "\" data-drawn=\"" << drawn.size() << "\" fill=\"none\" stroke=\"" << s.color
        << "\" stroke-width=\"1\" points=\"";
    for (std::size_t i = 0; i < drawn.size(); ++i)
        svg << (i ? " " : "") << fixed(p.px(drawn[i].x), 2) << ',' << fixed(p.py(std::min(drawn[i].y, p.y_max)), 2);
    svg << "\"/>\n";
    return svg.str();
}

// A dashed level line across the panel, labelled at its right end.
std::string marker_line(const std::string& name, double value, const std::string& color, const panel& p) {
    if (!std::isfinite(value) || value > p.y_max || value < p.y_min) return {};
    std::ostringstream svg;
    svg << "<line class=\"marker\" data-marker=\"" << name << "\" data-value=\"" << fixed(value, 4) << "\" x1=\""
        << area_left << "\" x2=\"" << area_left + area_width << "\" y1=\"" << fixed(p.py(value), 2) << "\" y2=\""
        << fixed(p.py(value), 2) << "\" stroke=\"" << color << "\" stroke-width=\"1.2\" stroke-dasharray=\"6 4\"/>\n";
    svg << "<text x=\"" << area_left + area_width - 4 << "\" y=\"" << fixed(p.py(value) - 3, 2)
        << "\" font-size=\"11\" text-anchor=\"end\" fill=\"" << color << "\">" << name << " " << fixed(value, 2)
        << " ms</text>\n";
    return svg.str();
}

// Both axes start at zero and end at the largest value drawn.
std::string line_panel(const std::string& id, const std::string& title, const std::string& x_label,
                       const std::string& y_label, std::vector<series> lines, panel p,
                       const std::vector<std::pair<std::string, double>>& markers = {}) {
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
    const char* const marker_colors[] = {"#111111", "#b03030"};
    for (std::size_t i = 0; i < markers.size(); ++i)
        svg += marker_line(markers[i].first, markers[i].second, marker_colors[i % 2], p);
    return svg + legend(lines, p) + "</g>\n";
}

const char* const capture_colors[] = {"#1f5fbf", "#d2572a"};

// Titles name the file, not where it lies on the machine that made the plot.
std::string file_name(const std::string& source) {
    const std::size_t slash = source.find_last_of("/\\");
    return slash == std::string::npos ? source : source.substr(slash + 1);
}

std::string label_for(const std::vector<const capture*>& captures, std::size_t i) {
    if (captures.size() == 1) return "frame";
    return std::string(i == 0 ? "A: " : "B: ") + file_name(captures[i]->source);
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
    if (captures.size() == 1) title += ": " + file_name(captures.front()->source);
    panel p;
    p.top = 0;
    std::vector<std::pair<std::string, double>> markers;
    if (captures.size() == 1) {
        const std::vector<double> intervals = captures.front()->frame_intervals_ms();
        markers = {{"average", mean_of(intervals)}, {"P99", percentile_sorted(sorted_copy(intervals), 99)}};
    }
    svg << line_panel("frame-time", title, "time since first frame (s)", "ms", frame_time_lines(captures), p,
                      markers);
    p.top = panel_height;
    svg << histogram_panel(captures, p);
    p.top = panel_height * 2;
    svg << line_panel("percentiles", "Frame interval by percentile", "percentile", "frame interval (ms)",
                      percentile_lines(captures), p);
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace frame_report
