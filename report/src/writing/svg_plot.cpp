#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frame_report/file_name.h"
#include "frame_report/outputs.h"
#include "capture_health.h"
#include "game_frames.h"
#include "number_format.h"
#include "plot_scales.h"
#include "statistics.h"
#include "xml_escape.h"

namespace frame_report {

namespace {

constexpr double image_width = 1000;
constexpr double panel_height = 330;
constexpr double area_left = 80, area_width = 880, area_right = area_left + area_width;
constexpr double area_top_offset = 40, area_height = 220;
constexpr double label_height = 14;  // one line of 11 px text with air around it

struct point {
    double x, y;
};

struct series {
    std::string name;
    std::string color;
    std::vector<point> points;
};

// What the plots draw of one capture: the game's frames, where an interval
// holding frames the recorder missed is those frames (as every figure counts
// them), and the stretches the recorder did not see.
struct drawn_capture {
    const capture* data = nullptr;
    std::vector<point> frames;  // each frame at the time it ended, in seconds since the first kept row
    std::vector<double> sorted;  // the frames' lengths (ms), sorted
    std::vector<point> unseen;   // from and to, in seconds since the first kept row
    double mean_ms = 0, p99_ms = 0;  // the figures' own, for the level lines
};

drawn_capture drawn_of(const capture& cap, const metric_options& options) {
    drawn_capture d;
    d.data = &cap;
    if (cap.rows.empty()) return d;
    const frame_split split = game_frame_split(cap, options);
    const double start = cap.rows.front().clock_s;
    std::size_t i = 0;
    for (const frame_row& row : cap.rows) {
        if (!row.has_interval) continue;
        const double end = row.clock_s - start;
        const std::size_t k = split.frames[i];
        if (k <= 1) {
            d.frames.push_back({end, split.length_ms[i]});
        } else {  // spread over the interval, the last ending where the recorder saw it
            const std::vector<double> parts = game_frames({split.length_ms[i]}, {k});
            const double step_s = row.frame_ms / 1000.0 / static_cast<double>(k);
            for (std::size_t j = 0; j < k; ++j)
                d.frames.push_back({end - step_s * static_cast<double>(k - 1 - j), parts[j]});
            if (row.frame_ms >= unseen_stretch_ms) d.unseen.push_back({end - row.frame_ms / 1000.0, end});
        }
        ++i;
    }
    d.sorted.reserve(d.frames.size());
    for (const point& f : d.frames) d.sorted.push_back(f.y);
    std::sort(d.sorted.begin(), d.sorted.end());
    return d;
}

// A panel's plot area on the page and the data range it shows.
struct panel {
    double top = 0;
    double x_min = 0, x_max = 1, y_min = 0, y_max = 1;

    double area_top() const { return top + area_top_offset; }
    double area_bottom() const { return area_top() + area_height; }
    double px(double x) const { return area_left + (x - x_min) / (x_max - x_min) * area_width; }
    double py(double y) const { return area_bottom() - (y - y_min) / (y_max - y_min) * area_height; }
};

struct tick {
    double value;
    std::string text;
};

// Shortest text for a round value: "5", "0.25", "1200", "99.9".
std::string short_number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", std::abs(value) < 1e-12 ? 0.0 : value);
    return buffer;
}

// The wide x axes take about ten ticks.
std::vector<tick> round_tick_labels(double low, double high) {
    std::vector<tick> ticks;
    for (double v : round_ticks(low, high, 10)) ticks.push_back({v, short_number(v)});
    return ticks;
}

std::string open_panel(const std::string& id, const std::string& title, const std::string& x_label,
                       const std::string& y_label, const panel& p, const std::vector<tick>& x_ticks) {
    std::ostringstream svg;
    svg << "<g id=\"" << id << "\" class=\"panel\" data-x-min=\"" << fixed(p.x_min, 6) << "\" data-x-max=\""
        << fixed(p.x_max, 6) << "\" data-y-min=\"" << fixed(p.y_min, 6) << "\" data-y-max=\"" << fixed(p.y_max, 6)
        << "\">\n";
    svg << "<text x=\"" << area_left << "\" y=\"" << fixed(p.top + 24, 2) << "\" font-size=\"16\">"
        << escape_xml(title) << "</text>\n";
    svg << "<rect class=\"plot-area\" x=\"" << area_left << "\" y=\"" << fixed(p.area_top(), 2) << "\" width=\""
        << area_width << "\" height=\"" << area_height << "\" fill=\"none\" stroke=\"#888\"/>\n";
    for (const tick& t : x_ticks) {
        svg << "<line class=\"grid\" x1=\"" << fixed(p.px(t.value), 2) << "\" x2=\"" << fixed(p.px(t.value), 2)
            << "\" y1=\"" << fixed(p.area_top(), 2) << "\" y2=\"" << fixed(p.area_bottom(), 2)
            << "\" stroke=\"#e4e4e4\" stroke-width=\"1\"/>\n";
        svg << "<text class=\"x-tick\" data-value=\"" << short_number(t.value) << "\" x=\"" << fixed(p.px(t.value), 2)
            << "\" y=\"" << fixed(p.area_bottom() + 16, 2) << "\" font-size=\"11\" text-anchor=\"middle\">"
            << escape_xml(t.text) << "</text>\n";
    }
    for (double y : round_ticks(p.y_min, p.y_max, y_ticks_about)) {
        svg << "<line class=\"grid\" x1=\"" << area_left << "\" x2=\"" << area_right << "\" y1=\"" << fixed(p.py(y), 2)
            << "\" y2=\"" << fixed(p.py(y), 2) << "\" stroke=\"#e4e4e4\" stroke-width=\"1\"/>\n";
        svg << "<text class=\"y-tick\" x=\"" << area_left - 6 << "\" y=\"" << fixed(p.py(y) + 4, 2)
            << "\" font-size=\"11\" text-anchor=\"end\">" << short_number(y) << "</text>\n";
    }
    svg << "<text x=\"" << area_left + area_width / 2 << "\" y=\"" << fixed(p.area_bottom() + 36, 2)
        << "\" font-size=\"12\" text-anchor=\"middle\">" << escape_xml(x_label) << "</text>\n";
    svg << "<text x=\"18\" y=\"" << fixed(p.area_top() + area_height / 2, 2)
        << "\" font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 18 "
        << fixed(p.area_top() + area_height / 2, 2) << ")\">" << escape_xml(y_label) << "</text>\n";
    return svg.str();
}

// A long file name keeps its start and end, so the title and the legend beside
// it stay apart.
std::string shortened(const std::string& text, std::size_t at_most = 40) {
    if (text.size() <= at_most) return text;
    // Cut at UTF-8 character starts only.
    std::size_t head = at_most / 2 - 1, tail = text.size() - (at_most - head - 1);
    while (head > 0 && (static_cast<unsigned char>(text[head]) & 0xC0) == 0x80) --head;
    while (tail < text.size() && (static_cast<unsigned char>(text[tail]) & 0xC0) == 0x80) ++tail;
    return text.substr(0, head) + "…" + text.substr(tail);
}

std::string legend(const std::vector<series>& lines, const panel& p) {
    std::ostringstream svg;
    double x = area_right;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const std::string name = shortened(it->name);
        x -= 12 + 7.0 * static_cast<double>(name.size()) + 24;
        svg << "<rect x=\"" << fixed(x, 1) << "\" y=\"" << fixed(p.top + 14, 2) << "\" width=\"12\" height=\"12\" fill=\""
            << it->color << "\"/><text x=\"" << fixed(x + 16, 1) << "\" y=\"" << fixed(p.top + 24, 2)
            << "\" font-size=\"12\">" << escape_xml(name) << "</text>\n";
    }
    return svg.str();
}

// Long series become a per-pixel envelope: each pixel column keeps its lowest
// and highest value, in the order they came, so every spike stays visible and
// a full ring stays small. Points must come in rising x.
std::vector<point> pixel_envelope(const std::vector<point>& points, const panel& p) {
    if (points.size() <= static_cast<std::size_t>(2 * area_width)) return points;
    // area_width columns of one pixel each; the right edge belongs to the last.
    const auto column_of = [&p](double x) {
        return std::min(static_cast<long>(std::floor(p.px(x) - area_left)), static_cast<long>(area_width) - 1);
    };
    std::vector<point> out;
    std::size_t i = 0;
    while (i < points.size()) {
        const long column = column_of(points[i].x);
        std::size_t low = i, high = i, j = i;
        for (; j < points.size() && column_of(points[j].x) == column; ++j) {
            if (points[j].y < points[low].y) low = j;
            if (points[j].y > points[high].y) high = j;
        }
        out.push_back(points[std::min(low, high)]);
        if (low != high) out.push_back(points[std::max(low, high)]);
        i = j;
    }
    return out;
}

// Values above the panel's top run along its top edge.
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

struct level_marker {
    std::string name;
    double value;
    std::string color;
};

// Dashed level lines across the panel. Their labels sit at the right end on a
// white backing, above their line; below it when there is no room above (the
// top edge, or the label of a higher value), and further down if it would
// still touch that label.
std::string level_markers(std::vector<level_marker> markers, const panel& p) {
    markers.erase(std::remove_if(markers.begin(), markers.end(),
                                 [&](const level_marker& m) {
                                     return !std::isfinite(m.value) || m.value > p.y_max || m.value < p.y_min;
                                 }),
                  markers.end());
    std::sort(markers.begin(), markers.end(),
              [](const level_marker& a, const level_marker& b) { return a.value > b.value; });
    std::ostringstream svg;
    double previous_baseline = -1e9;
    for (const level_marker& m : markers) {
        const double y = p.py(m.value);
        double baseline = y - 4;
        if (baseline - 10 < p.area_top() || baseline - previous_baseline < label_height)
            baseline = std::max(y + 12, previous_baseline + label_height);
        baseline = std::min(baseline, p.area_bottom() - 3);
        previous_baseline = baseline;
        const std::string text = m.name + " " + fixed(m.value, 2) + " ms";
        const double width = 6.2 * static_cast<double>(text.size()) + 6;
        svg << "<line class=\"marker\" data-marker=\"" << m.name << "\" data-value=\"" << fixed(m.value, 4)
            << "\" x1=\"" << area_left << "\" x2=\"" << area_right << "\" y1=\"" << fixed(y, 2) << "\" y2=\""
            << fixed(y, 2) << "\" stroke=\"" << m.color << "\" stroke-width=\"1.2\" stroke-dasharray=\"6 4\"/>\n";
        svg << "<rect class=\"marker-backing\" x=\"" << fixed(area_right - 4 - width, 2) << "\" y=\""
            << fixed(baseline - 11, 2) << "\" width=\"" << fixed(width, 2)
            << "\" height=\"14\" fill=\"white\" fill-opacity=\"0.85\"/>\n";
        svg << "<text class=\"marker-label\" data-marker=\"" << m.name << "\" x=\"" << area_right - 7 << "\" y=\""
            << fixed(baseline, 2) << "\" font-size=\"11\" text-anchor=\"end\" fill=\"" << m.color << "\">"
            << escape_xml(text) << "</text>\n";
    }
    return svg.str();
}

// Frame rates beside the ms scale, each at its frame time.
std::string fps_scale(const panel& p) {
    std::ostringstream svg;
    svg << "<g class=\"fps-scale\" font-size=\"11\">\n";
    svg << "<text x=\"" << area_right + 4 << "\" y=\"" << fixed(p.area_top() - 14, 2) << "\">FPS</text>\n";
    constexpr double fps_label_gap_px = 18;
    for (double fps : fps_ticks(p.y_max, fps_label_gap_px * (p.y_max - p.y_min) / area_height)) {
        const double y = p.py(1000.0 / fps);
        svg << "<line class=\"fps-tick\" data-fps=\"" << short_number(fps) << "\" data-ms=\"" << fixed(1000.0 / fps, 4)
            << "\" x1=\"" << area_right << "\" x2=\"" << area_right + 5 << "\" y1=\"" << fixed(y, 2) << "\" y2=\""
            << fixed(y, 2) << "\" stroke=\"#555\"/>\n";
        svg << "<text x=\"" << area_right + 7 << "\" y=\"" << fixed(y + 4, 2) << "\">" << short_number(fps)
            << "</text>\n";
    }
    return svg.str() + "</g>\n";
}

// One small triangle above the top edge per pixel column where a frame
// interval was cut, and a note of how many and the largest.
std::string clip_marks(const std::vector<series>& frame_lines, const panel& p) {
    std::ostringstream svg;
    std::size_t clipped = 0;
    double largest = 0;
    for (const series& s : frame_lines) {
        std::map<long, point> by_column;  // each column's largest cut value
        for (const point& pt : s.points)
            if (pt.y > p.y_max) {
                ++clipped;
                largest = std::max(largest, pt.y);
                point& kept = by_column.try_emplace(std::lround(p.px(pt.x)), pt).first->second;
                if (pt.y > kept.y) kept = pt;
            }
        for (const auto& [column, pt] : by_column) {
            const double x = p.px(pt.x), edge = p.area_top() - 1;
            svg << "<polygon class=\"clip-mark\" data-series=\"" << escape_xml(s.name) << "\" data-value=\""
                << fixed(pt.y, 2) << "\" points=\"" << fixed(x - 4, 2) << ',' << fixed(edge, 2) << ' ' << fixed(x, 2)
                << ',' << fixed(edge - 7, 2) << ' ' << fixed(x + 4, 2) << ',' << fixed(edge, 2) << "\" fill=\""
                << s.color << "\"/>\n";
        }
    }
    if (clipped == 0) return {};
    svg << "<text class=\"clip-note\" data-clipped=\"" << clipped << "\" data-above=\"" << short_number(p.y_max)
        << "\" data-largest=\"" << fixed(largest, 2) << "\" x=\"" << area_left << "\" y=\""
        << fixed(p.area_bottom() + 52, 2) << "\" font-size=\"11\" fill=\"#8a1c1c\">▲ " << clipped
        << (clipped == 1 ? " spike" : " spikes") << " above " << short_number(p.y_max)
        << " ms clipped at the top edge; largest " << fixed(largest, 2) << " ms</text>\n";
    return svg.str();
}

const char* const capture_colors[] = {"#1f5fbf", "#d2572a"};

std::string label_for(const std::vector<const capture*>& captures, std::size_t i) {
    if (captures.size() == 1) return "frame";
    return std::string(i == 0 ? "A: " : "B: ") + file_name_of(captures[i]->source);
}

// The captures' limits taken together: the larger limit, cutting when some
// interval lies beyond a capture's cut.
display_limit shared_limit(const std::vector<drawn_capture>& drawn) {
    display_limit shared;
    double largest = 0;
    bool any_cut = false;
    for (const drawn_capture& d : drawn) {
        const std::vector<double>& sorted = d.sorted;
        const display_limit own = display_limit_of(sorted);
        shared.limit = std::max(shared.limit, own.limit);
        any_cut = any_cut || own.cuts_tail;
        if (!sorted.empty()) largest = std::max(largest, sorted.back());
    }
    shared.cuts_tail = any_cut && largest > shared.limit;
    return shared;
}

std::vector<series> frame_time_lines(const std::vector<const capture*>& captures,
                                     const std::vector<drawn_capture>& drawn) {
    std::vector<series> lines;
    for (std::size_t c = 0; c < captures.size(); ++c) lines.push_back({label_for(captures, c), capture_colors[c], drawn[c].frames});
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

// A light band over each stretch the recorder did not see; the frames drawn
// there are the ones the figures count, not ones it saw.
std::string unseen_bands(const std::vector<drawn_capture>& drawn, const panel& p) {
    std::ostringstream svg;
    std::size_t stretches = 0;
    double seconds = 0;
    for (const drawn_capture& d : drawn)
        for (const point& stretch : d.unseen) {
            ++stretches;
            seconds += stretch.y - stretch.x;
            const double from = p.px(stretch.x), to = p.px(stretch.y);
            svg << "<rect class=\"unseen\" data-from=\"" << fixed(stretch.x, 3) << "\" data-to=\"" << fixed(stretch.y, 3)
                << "\" x=\"" << fixed(from, 2) << "\" y=\"" << fixed(p.area_top(), 2) << "\" width=\""
                << fixed(std::max(to - from, 1.0), 2) << "\" height=\"" << area_height
                << "\" fill=\"#d9d9d9\" fill-opacity=\"0.6\"/>\n";
        }
    if (stretches == 0) return {};
    svg << "<text class=\"unseen-note\" data-stretches=\"" << stretches << "\" x=\"" << area_left << "\" y=\""
        << fixed(p.area_bottom() + 66, 2) << "\" font-size=\"11\" fill=\"#555\">grey: the recorder saw nothing for "
        << fixed(seconds, 2) << " s (" << stretches << (stretches == 1 ? " stretch" : " stretches")
        << "); the frames drawn there are the ones the figures count, as estimated</text>\n";
    return svg.str();
}

std::string frame_time_panel(const std::vector<const capture*>& captures, const std::vector<drawn_capture>& drawn,
                             panel p) {
    const std::vector<series> lines = frame_time_lines(captures, drawn);
    p.x_min = 0, p.x_max = 0, p.y_min = 0;
    double largest = 0;
    for (const series& s : lines)
        for (const point& pt : s.points) {
            p.x_max = std::max(p.x_max, pt.x);
            largest = std::max(largest, pt.y);
        }
    p.y_max = capped_y_max(shared_limit(drawn), largest);
    if (p.x_max <= 0) p.x_max = 1;
    if (p.y_max <= 0) p.y_max = 1;

    std::string title = "Frame time over the capture";
    if (captures.size() == 1) title += ": " + shortened(file_name_of(captures.front()->source));
    std::string svg = open_panel("frame-time", title, "time since first frame (s)", "frame time (ms)", p,
                                 round_tick_labels(p.x_min, p.x_max));
    svg += unseen_bands(drawn, p);
    // Drawn last to first so the first series (the frame time, or A) is on top.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) svg += polyline(*it, p);
    if (captures.size() == 1) {
        svg += level_markers({{"average", drawn.front().mean_ms, "#111111"}, {"P99", drawn.front().p99_ms, "#b03030"}}, p);
    }
    svg += fps_scale(p);
    svg += clip_marks({lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(captures.size())}, p);
    return svg + legend(lines, p) + "</g>\n";
}

// Sorted frame times against −log10 of the share of frames above them: each
// decade of the tail (90, 99, 99.9 %) gets the same width.
std::string percentile_panel(const std::vector<const capture*>& captures, const std::vector<drawn_capture>& drawn,
                             panel p) {
    std::vector<series> lines;
    p.x_min = 0, p.x_max = 0, p.y_min = 0, p.y_max = 0;
    double largest = 0;
    for (std::size_t c = 0; c < captures.size(); ++c) {
        const std::vector<double>& sorted = drawn[c].sorted;
        series s{label_for(captures, c), capture_colors[c], {}};
        const double last = static_cast<double>(sorted.size() > 1 ? sorted.size() - 1 : 1);
        for (std::size_t i = 0; i < sorted.size(); ++i)
            s.points.push_back({percentile_axis_x(100.0 * static_cast<double>(i) / last, sorted.size()), sorted[i]});
        p.x_max = std::max(p.x_max, percentile_axis_end(sorted.size()));
        if (!sorted.empty()) largest = std::max(largest, sorted.back());
        lines.push_back(s);
    }
    p.y_max = capped_y_max(shared_limit(drawn), largest);
    if (p.y_max <= 0) p.y_max = 1;
    std::vector<tick> ticks;
    for (double pct : percentile_axis_ticks(p.x_max)) {
        const double x = -std::log10(1.0 - pct / 100.0);
        if (x <= p.x_max + 1e-9) ticks.push_back({x, short_number(pct) + " %"});
    }
    std::string svg = open_panel("percentiles", "Frame time by percentile",
                                 "percentile of frames (log scale of the tail: 90, 99, 99.9 % equally spaced)",
                                 "frame time (ms)", p, ticks);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) svg += polyline(*it, p);
    svg += clip_marks(lines, p);
    return svg + legend(lines, p) + "</g>\n";
}

// Shared bins over all captures, from below the shortest frame to just above
// the display limit, and one overflow bin beyond; bar heights are the share of
// each capture's frames so captures of different length compare fairly.
std::string histogram_panel(const std::vector<const capture*>& captures, const std::vector<drawn_capture>& drawn,
                            panel p) {
    double smallest = 0;
    std::size_t most = 0;
    for (std::size_t c = 0; c < drawn.size(); ++c) {
        if (drawn[c].sorted.empty()) continue;
        smallest = most == 0 ? drawn[c].sorted.front() : std::min(smallest, drawn[c].sorted.front());
        most = std::max(most, drawn[c].sorted.size());
    }
    const histogram_bins bins = histogram_bins_for(smallest, shared_limit(drawn).limit, most);

    std::vector<std::vector<std::size_t>> counts(captures.size(), std::vector<std::size_t>(bins.count + 1, 0));
    double top_share = 0;
    bool overflow = false;
    for (std::size_t c = 0; c < captures.size(); ++c) {
        for (double v : drawn[c].sorted) {
            const double bin = std::floor((v - bins.low) / bins.width + 1e-9);
            ++counts[c][std::min(bins.count, static_cast<std::size_t>(std::max(bin, 0.0)))];
        }
        overflow = overflow || counts[c][bins.count] > 0;
        for (std::size_t n : counts[c])
            top_share = std::max(top_share, 100.0 * static_cast<double>(n) /
                                                static_cast<double>(std::max<std::size_t>(drawn[c].sorted.size(), 1)));
    }
    // The overflow bar gets a fixed slot at the right, apart from the round scale.
    constexpr double overflow_slot_px = 80;
    p.x_min = bins.low;
    p.x_max = overflow ? bins.high() + (bins.high() - bins.low) * overflow_slot_px / (area_width - overflow_slot_px)
                       : bins.high();
    p.y_min = 0, p.y_max = top_share > 0 ? top_share : 1;

    std::string x_label = "frame time (ms): " + std::to_string(bins.count) + " bins of " +
                          short_number(bins.width) + " ms";
    if (overflow) x_label += ", then one for all above";
    std::ostringstream svg;
    svg << open_panel("histogram", "Frame time histogram", x_label, "share of frames (%)", p,
                      round_tick_labels(bins.low, bins.high()));
    std::vector<series> keys;
    const double slots = static_cast<double>(captures.size());
    const double bar_px = area_width * bins.width / (p.x_max - p.x_min) / slots;
    const double overflow_left = p.px(bins.high()) + 30, overflow_px = (area_right - 10 - overflow_left) / slots;
    for (std::size_t c = 0; c < captures.size(); ++c) {
        const std::string name = label_for(captures, c);
        keys.push_back({name, capture_colors[c], {}});
        svg << "<g class=\"histogram-bars\" data-series=\"" << escape_xml(name) << "\" fill=\"" << capture_colors[c]
            << "\">\n";
        const double size = static_cast<double>(std::max<std::size_t>(drawn[c].sorted.size(), 1));
        for (std::size_t b = 0; b <= bins.count; ++b) {
            const bool is_overflow = b == bins.count;
            if (is_overflow && !overflow) break;
            const double share = 100.0 * static_cast<double>(counts[c][b]) / size;
            const double from = bins.low + bins.width * static_cast<double>(b);
            const double x = is_overflow ? overflow_left + overflow_px * static_cast<double>(c)
                                         : p.px(from) + bar_px * static_cast<double>(c);
            svg << "<rect" << (is_overflow ? " class=\"overflow\"" : "") << " data-count=\"" << counts[c][b]
                << "\" data-from=\"" << fixed(from, 4) << "\" x=\"" << fixed(x, 2) << "\" y=\"" << fixed(p.py(share), 2)
                << "\" width=\"" << fixed(is_overflow ? overflow_px : bar_px, 2) << "\" height=\""
                << fixed(p.py(0) - p.py(share), 2) << "\"/>\n";
            if (is_overflow)  // however thin the bar, its count is readable
                svg << "<text class=\"overflow-count\" x=\"" << fixed(x + overflow_px / 2, 2) << "\" y=\""
                    << fixed(p.py(share) - 3, 2) << "\" font-size=\"10\" text-anchor=\"middle\">" << counts[c][b]
                    << "</text>\n";
        }
        svg << "</g>\n";
    }
    if (overflow)
        svg << "<text class=\"overflow-label\" x=\"" << fixed((overflow_left + area_right - 10) / 2, 2) << "\" y=\""
            << fixed(p.area_bottom() + 16, 2) << "\" font-size=\"11\" text-anchor=\"middle\">≥ "
            << short_number(bins.high()) << " ms</text>\n";
    svg << legend(keys, p) << "</g>\n";
    return svg.str();
}

std::string svg_open(double height) {
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << image_width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << image_width << ' ' << height << "\" font-family=\"sans-serif\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    return svg.str();
}

std::vector<drawn_capture> drawn_of(const std::vector<const capture*>& captures,
                                    const std::vector<metric_options>& options) {
    std::vector<drawn_capture> drawn;
    for (std::size_t c = 0; c < captures.size(); ++c)
        drawn.push_back(drawn_of(*captures[c], c < options.size() ? options[c] : metric_options{}));
    // One capture gets level lines: the headline's own average and P99 (its P99
    // may have the polls' blur taken out, so it can sit below the curve's 99 %).
    if (captures.size() == 1 && !drawn.front().frames.empty()) {
        const metrics m = compute_metrics(*captures.front(), options.empty() ? metric_options{} : options.front());
        drawn.front().mean_ms = m.frame_time_ms.mean;
        drawn.front().p99_ms = m.frame_time_ms.p99;
    }
    return drawn;
}

}  // namespace

std::string svg_plot(const std::vector<const capture*>& captures, const std::vector<metric_options>& options) {
    const double height = panel_height * 3 + 20;
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + svg_open(height);
    if (captures.empty()) return svg + "</svg>\n";

    const std::vector<drawn_capture> drawn = drawn_of(captures, options);
    panel p;
    p.top = 0;
    svg += frame_time_panel(captures, drawn, p);
    p.top = panel_height;
    svg += histogram_panel(captures, drawn, p);
    p.top = panel_height * 2;
    svg += percentile_panel(captures, drawn, p);
    return svg + "</svg>\n";
}

plot_figures svg_plot_figures(const std::vector<const capture*>& captures, const std::vector<metric_options>& options) {
    if (captures.empty()) return {};
    const std::vector<drawn_capture> drawn = drawn_of(captures, options);
    const panel p;  // each panel at the top of its own picture
    const std::string open = svg_open(panel_height), close = "</svg>\n";
    return {open + frame_time_panel(captures, drawn, p) + close, open + histogram_panel(captures, drawn, p) + close,
            open + percentile_panel(captures, drawn, p) + close};
}

}  // namespace frame_report
