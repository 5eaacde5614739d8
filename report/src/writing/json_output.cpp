#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "delta.h"
#include "frame_report/frame_report.h"
#include "frame_report/metric_list.h"
#include "frame_report/outputs.h"

namespace frame_report {

namespace {

// Keeps the metrics in the order of the table.
using json = nlohmann::ordered_json;

// "frame_time_ms.p99" becomes the pointer /frame_time_ms/p99.
json::json_pointer pointer_for(const std::string& dotted_key) {
    std::string path = "/" + dotted_key;
    std::replace(path.begin(), path.end(), '.', '/');
    return json::json_pointer(path);
}

// Counts stay integers; NaN and infinities become null.
json value_json(const metric_entry& e, double value) {
    if (!std::isfinite(value)) return nullptr;
    if (e.decimals == 0) return static_cast<long long>(value);
    return value;
}

json capture_json(const metrics& m, const std::vector<std::string>& warnings) {
    json metrics_object = json::object();
    json health = json::object();
    for (const metric_entry& e : list_metrics(m)) {
        if (is_health_key(e.key))
            health[e.key.substr(e.key.find('.') + 1)] = value_json(e, e.value);
        else
            metrics_object[pointer_for(e.key)] = value_json(e, e.value);
    }
    json missed_at = json::array();
    for (const missed_interval& at : m.health.missed_at) missed_at.push_back({{"line", at.line}, {"frames", at.frames}});
    health["missed_frames_at"] = missed_at;
    json unseen_at = json::array();
    for (const unseen_stretch& u : m.health.unseen)
        unseen_at.push_back({{"line", u.line}, {"length_ms", u.length_ms}, {"frames", u.frames}});
    health["unseen_at"] = unseen_at;
    // Another tool's file is not polled: no period, nor where one came from.
    health["polling_period_source"] =
        m.health.present_based ? json(nullptr) : json(poll_period_source_name(m.health.period_source));
    health["polling_period_used_ms"] = m.health.polling_period_ms;
    health["warnings"] = m.health.warnings;
    // The figures with each interval counted as one frame, as before the
    // missed frames were counted in.
    json uncorrected = json::object();
    for (const metric_entry& e : list_metrics(m.uncorrected ? *m.uncorrected : m))
        if (is_frame_figure_key(e.key)) uncorrected[pointer_for(e.key)] = value_json(e, e.value);
    // The figures over the game's frames with the percentiles read straight
    // from them, before the polls' blur was taken out.
    json as_polled = json::object();
    for (const metric_entry& e : list_metrics(m.without_poll_correction ? *m.without_poll_correction : m))
        if (is_frame_figure_key(e.key)) as_polled[pointer_for(e.key)] = value_json(e, e.value);
    return {{"file", m.source},
            {"format", m.format},
            {"timeline", m.timeline},
            {"warnings", warnings},
            {"figure_warnings", figure_warnings(m)},
            {"health", health},
            {"metrics", metrics_object},
            {"metrics_uncorrected", uncorrected},
            {"metrics_without_poll_correction", as_polled}};
}

}  // namespace

std::string metrics_json(const metrics& m, const std::vector<std::string>& warnings) {
    return capture_json(m, warnings).dump(2) + "\n";
}

std::string compare_json(const metrics& a, const std::vector<std::string>& warnings_a, const metrics& b,
                         const std::vector<std::string>& warnings_b) {
    const std::vector<metric_entry> list_a = list_metrics(a);
    const std::vector<metric_entry> list_b = list_metrics(b);
    json comparison = json::object();
    for (std::size_t i = 0; i < list_a.size(); ++i) {
        const metric_entry& e = list_a[i];
        const double va = e.value, vb = list_b[i].value;
        comparison[pointer_for(e.key)] = {{"a", value_json(e, va)},
                                          {"b", value_json(e, vb)},
                                          {"delta", value_json(e, vb - va)},
                                          {"delta_pct", value_json(metric_entry{}, delta_percent(va, vb))}};
    }
    const json document = {{"a", capture_json(a, warnings_a)},
                           {"b", capture_json(b, warnings_b)},
                           {"comparison", comparison}};
    return document.dump(2) + "\n";
}

}  // namespace frame_report
