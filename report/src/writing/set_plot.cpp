#include "set_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "frame_report/run_sets.h"
#include "number_format.h"
#include "plot_scales.h"
#include "statistics.h"
#include "xml_escape.h"

namespace frame_report {

namespace {

constexpr double image_width = 1000;
constexpr double area_left = 80, area_width = 880, area_right = area_left + area_width;
constexpr double title_height = 40, axis_height = 50;
constexpr double band_height = 70;        // one set's row of points
constexpr double curve_area_height = 240;  // the percentile panel's plot area
constexpr std::size_t curve_points = 300;  // per run: smooth, and small however long the capture
const char* const set_colors[] = {"#1f5fbf", "#d2572a"};

struct area {
    double top = 0, height = 0;
    double x_min = 0, x_max = 1, y_min = 0, y_max = 1;
    double bottom() const { return top + height; }
    double px(double x) const { return area_left + (x - x_min) / (x_max - x_min) * area_width; }
    double py(double y) const { return bottom() - (y - y_min) / (y_max - y_min) * height; }
};

std::string short_number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", std::fabs(value) < 1e-12 ? 0.0 : value);
    return buffer;
}

std::string at(double v) { return fixed(v, 2); }

std::string panel_frame(const std::string& id, const std::string& title, const std::string& x_label, double panel_top,
                        const area& a, const std::vector<std::pair<double, std::string>>& x_ticks) {
    std::ostringstream svg;
    svg << "<g id=\"" << id << "\" class=\"panel\" data-x-min=\"" << fixed(a.x_min, 6) << "\" data-x-max=\""
        << fixed(a.x_max, 6) << "\">\n"
        << "<text x=\"" << area_left << "\" y=\"" << at(panel_top + 24) << "\" font-size=\"16\">" << escape_xml(title)
        << "</text>\n"
        << "<rect class=\"plot-area\" x=\"" << area_left << "\" y=\"" << at(a.top) << "\" width=\"" << area_width
        << "\" height=\"" << at(a.height) << "\" fill=\"none\" stroke=\"#888\"/>\n";
    for (const auto& [value, text] : x_ticks) {
        svg << "<line class=\"grid\" x1=\"" << at(a.px(value)) << "\" x2=\"" << at(a.px(value)) << "\" y1=\""
            << at(a.top) << "\" y2=\"" << at(a.bottom()) << "\" stroke=\"#e4e4e4\"/>\n"
            << "<text class=\"x-tick\" x=\"" << at(a.px(value)) << "\" y=\"" << at(a.bottom() + 16)
            << "\" font-size=\"11\" text-anchor=\"middle\">" << escape_xml(text) << "</text>\n";
    }
    svg << "<text x=\"" << area_left + area_width / 2 << "\" y=\"" << at(a.bottom() + 36)
        << "\" font-size=\"12\" text-anchor=\"middle\">" << escape_xml(x_label) << "</text>\n";
    return svg.str();
}

std::string legend(const std::vector<plotted_set>& sets, double panel_top) {
    std::ostringstream svg;
    double x = area_right;
    for (std::size_t s = sets.size(); s-- > 0;) {
        const std::string& name = sets[s].name;
        x -= 12 + 7.0 * static_cast<double>(name.size()) + 24;
        svg << "<rect x=\"" << at(x) << "\" y=\"" << at(panel_top + 14) << "\" width=\"12\" height=\"12\" fill=\""
            << set_colors[s % 2] << "\"/><text x=\"" << at(x + 16) << "\" y=\"" << at(panel_top + 24)
            << "\" font-size=\"12\">" << escape_xml(name) << "</text>\n";
    }
    return svg.str();
}

// One figure of every run as a point, one row per set, with the set's mean
// (a vertical line) and the 95 % interval of the mean (a band).
std::string points_panel(const std::string& id, const std::string& title, const std::string& key,
                         const std::vector<plotted_set>& sets, double panel_top) {
    std::vector<std::vector<double>> values(sets.size());
    std::vector<metric_spread> spreads;
    double low = INFINITY, high = -INFINITY;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        std::vector<metrics> runs;
        for (const metrics* m : sets[s].values) runs.push_back(*m);
        for (const metric_spread& spread : summarise_runs(runs, 0))
            if (spread.metric.key == key) spreads.push_back(spread);
        for (double v : spreads.back().values)
            if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
        for (double v : {spreads.back().ci_low, spreads.back().ci_high})
            if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
    }
    area a;
    a.top = panel_top + title_height;
    a.height = band_height * static_cast<double>(sets.size());
    if (!std::isfinite(low)) low = 0, high = 1;
    const double pad = high > low ? (high - low) * 0.08 : std::max(std::fabs(low) * 0.01, 0.5);
    a.x_min = low - pad;
    a.x_max = high + pad;
    std::vector<std::pair<double, std::string>> ticks;
    for (double v : round_ticks(a.x_min, a.x_max, 10)) ticks.push_back({v, short_number(v)});
    std::ostringstream svg;
    svg << panel_frame(id, title, "fps, one point per run; line: the set's mean; band: its 95 % interval", panel_top, a,
                       ticks);
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const metric_spread& spread = spreads[s];
        const char* color = set_colors[s % 2];
        const double band_top = a.top + band_height * static_cast<double>(s), middle = band_top + band_height / 2;
        svg << "<g class=\"set\" data-set=\"" << escape_xml(sets[s].name) << "\">\n"
            << "<text x=\"" << area_left + 6 << "\" y=\"" << at(band_top + 14) << "\" font-size=\"11\" fill=\"" << color
            << "\">" << escape_xml(sets[s].name) << "</text>\n";
        if (std::isfinite(spread.ci_low))
            svg << "<rect class=\"ci\" data-low=\"" << fixed(spread.ci_low, 6) << "\" data-high=\""
                << fixed(spread.ci_high, 6) << "\" x=\"" << at(a.px(spread.ci_low)) << "\" y=\"" << at(middle - 9)
                << "\" width=\"" << at(std::max(1.0, a.px(spread.ci_high) - a.px(spread.ci_low)))
                << "\" height=\"18\" fill=\"" << color << "\" fill-opacity=\"0.18\"/>\n";
        if (std::isfinite(spread.mean))
            svg << "<line class=\"mean\" data-value=\"" << fixed(spread.mean, 6) << "\" x1=\"" << at(a.px(spread.mean))
                << "\" x2=\"" << at(a.px(spread.mean)) << "\" y1=\"" << at(middle - 20) << "\" y2=\"" << at(middle + 20)
                << "\" stroke=\"" << color << "\" stroke-width=\"2\"/>\n";
        for (std::size_t r = 0; r < spread.values.size(); ++r) {
            const double v = spread.values[r];
            if (!std::isfinite(v)) continue;
            // Runs with close values stay apart: a small vertical offset by run number.
            const double offset = (static_cast<double>(r % 5) - 2) * 4;
            svg << "<circle class=\"run-point\" data-run=\"" << r + 1 << "\" data-value=\"" << fixed(v, 6)
                << "\" cx=\"" << at(a.px(v)) << "\" cy=\"" << at(middle + offset) << "\" r=\"4.5\" fill=\"" << color
                << "\" stroke=\"white\"><title>run " << r + 1 << ": " << fixed(v, 2) << " fps</title></circle>\n";
        }
        svg << "</g>\n";
    }
    return svg.str() + legend(sets, panel_top) + "</g>\n";
}

// Every run's sorted frame times (the game's frames its figures count) against
// the percentile axis (the tail spread out), drawn at a fixed number of points per run.
std::string percentile_panel(const std::vector<plotted_set>& sets, double panel_top) {
    std::vector<std::vector<std::vector<double>>> sorted(sets.size());
    area a;
    a.top = panel_top + title_height;
    a.height = curve_area_height;
    a.x_max = 0;
    double y_max = 0;
    for (std::size_t s = 0; s < sets.size(); ++s)
        for (std::size_t r = 0; r < sets[s].captures.size(); ++r) {
            const metric_options options = r < sets[s].options.size() ? sets[s].options[r] : metric_options{};
            sorted[s].push_back(sorted_copy(game_frame_times(*sets[s].captures[r], options)));
            const std::vector<double>& run = sorted[s].back();
            if (run.empty()) continue;
            a.x_max = std::max(a.x_max, percentile_axis_end(run.size()));
            y_max = std::max(y_max, display_limit_of(run).limit);
        }
    if (a.x_max <= 0) a.x_max = 1;
    a.y_max = y_max > 0 ? y_max * 1.05 : 1;
    std::vector<std::pair<double, std::string>> ticks;
    for (double p : percentile_axis_ticks(a.x_max)) ticks.push_back({-std::log10(1 - p / 100), short_number(p) + " %"});
    std::ostringstream svg;
    svg << panel_frame("percentiles", "Frame time by percentile, every run",
                       "percentile of frames (log scale of the tail: 90, 99, 99.9 % equally spaced)",
                       panel_top, a, ticks);
    for (double y : round_ticks(0, a.y_max, y_ticks_about))
        svg << "<line class=\"grid\" x1=\"" << area_left << "\" x2=\"" << area_right << "\" y1=\"" << at(a.py(y))
            << "\" y2=\"" << at(a.py(y)) << "\" stroke=\"#e4e4e4\"/>\n<text class=\"y-tick\" x=\"" << area_left - 6
            << "\" y=\"" << at(a.py(y) + 4) << "\" font-size=\"11\" text-anchor=\"end\">" << short_number(y)
            << "</text>\n";
    svg << "<text x=\"18\" y=\"" << at(a.top + a.height / 2) << "\" font-size=\"12\" text-anchor=\"middle\" "
        << "transform=\"rotate(-90 18 " << at(a.top + a.height / 2) << ")\">frame time (ms)</text>\n";
    bool clipped = false;
    for (std::size_t s = 0; s < sets.size(); ++s)
        for (std::size_t r = 0; r < sorted[s].size(); ++r) {
            const std::vector<double>& run = sorted[s][r];
            if (run.empty()) continue;
            const double end = percentile_axis_end(run.size());
            svg << "<polyline class=\"run-curve\" data-set=\"" << escape_xml(sets[s].name) << "\" data-run=\"" << r + 1
                << "\" fill=\"none\" stroke=\"" << set_colors[s % 2]
                << "\" stroke-width=\"1.3\" stroke-opacity=\"0.75\" points=\"";
            for (std::size_t k = 0; k <= curve_points; ++k) {
                const double x = end * static_cast<double>(k) / curve_points;
                const double p = k == curve_points ? 100 : 100 * (1 - std::pow(10.0, -x));
                double y = percentile_sorted(run, p);
                if (y > a.y_max) y = a.y_max, clipped = true;
                svg << (k ? " " : "") << at(a.px(x)) << ',' << at(a.py(y));
            }
            svg << "\"/>\n";
        }
    if (clipped)
        svg << "<text class=\"clipped\" x=\"" << area_left << "\" y=\"" << at(a.bottom() + 50)
            << "\" font-size=\"11\" fill=\"#8a1c1c\">▲ intervals above " << short_number(a.y_max)
            << " ms are drawn at the top</text>\n";
    return svg.str() + legend(sets, panel_top) + "</g>\n";
}

}  // namespace

std::string set_plot(const std::vector<plotted_set>& sets) {
    const double points_height = title_height + band_height * static_cast<double>(sets.size()) + axis_height + 10;
    const double curves_height = title_height + curve_area_height + axis_height + 20;
    const double height = 2 * points_height + curves_height;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << image_width << "\" height=\"" << at(height)
        << "\" viewBox=\"0 0 " << image_width << ' ' << at(height) << "\" font-family=\"sans-serif\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << points_panel("average-fps", "Average FPS of each run", "fps.average", sets, 0)
        << points_panel("low-1pct", "1% low FPS (average) of each run", "fps.low_1pct_avg", sets, points_height)
        << percentile_panel(sets, 2 * points_height) << "</svg>\n";
    return svg.str();
}

}  // namespace frame_report
