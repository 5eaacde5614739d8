#include "metric_rows.h"

#include <vector>

#include "delta.h"
#include "frame_report/metric_list.h"
#include "number_format.h"

namespace frame_report {

table health_rows(const metrics& m) {
    table rows;
    for (const metric_entry& e : list_metrics(m))
        if (health_key_applies(e.key, m.health)) rows.push_back({e.label, fixed(e.value, e.decimals), e.unit});
    return rows;
}

std::string polling_period_note(const metrics& m) {
    if (m.health.present_based && m.health.sample_period_ms > 0)
        return "the rows are samples taken every " + fixed(m.health.sample_period_ms, 1) +
               " ms, not every frame; the log says nothing of which frames were displayed";
    if (m.health.present_based)
        return m.health.display_column.empty()
                   ? "the file holds every present its tool saw (no polling); it says nothing of which were displayed"
                   : "the file holds every present its tool saw (no polling); " + m.health.display_column +
                         " tells which were displayed";
    const capture_health& h = m.health;
    std::string why;
    switch (h.period_source) {
        case poll_period_source::seen: why = "polling period seen in the intervals"; break;
        case poll_period_source::probe: why = "polling period probed on the capturing machine"; break;
        case poll_period_source::assumed:
            why = "polling period neither visible (frames come slower than the polls) nor probed; " +
                  fixed(h.polling_period_ms, 2) + " ms assumed, the recorder's shortest wait (under Wine it polls about every 1.1-1.2 ms)";
            break;
    }
    return why + "; each interval carries up to one polling period of error either way, so a steady game's histogram "
                 "can show two peaks a period apart" +
           (m.poll_blur_taken_out ? "; P95, P99 and P99.9 have that blur taken out" : "");
}

table metric_rows(const metrics& m) {
    table rows = {{"Metric", "Value", "Unit"}};
    for (const metric_entry& e : list_metrics(m))
        if (!is_health_key(e.key)) rows.push_back({e.label, fixed(e.value, e.decimals), e.unit});
    return rows;
}

table compare_rows(const metrics& a, const metrics& b) {
    const std::vector<metric_entry> list_a = list_metrics(a);
    const std::vector<metric_entry> list_b = list_metrics(b);
    table rows = {{"Metric", "A", "B", "Delta", "Delta %", "Unit"}};
    for (std::size_t i = 0; i < list_a.size(); ++i) {
        const metric_entry& ea = list_a[i];
        const double vb = list_b[i].value;
        rows.push_back({ea.label, fixed(ea.value, ea.decimals), fixed(vb, ea.decimals),
                        fixed(vb - ea.value, ea.decimals), fixed(delta_percent(ea.value, vb), 1), ea.unit});
    }
    return rows;
}

}  // namespace frame_report
