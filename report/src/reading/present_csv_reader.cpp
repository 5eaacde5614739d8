// The present-capture CSV: one row per present call of every process and swap
// chain the capture tool saw, in each of its column sets (names matched
// without regard to case, in any order).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "csv_text.h"
#include "other_tool_capture.h"

namespace frame_report {

namespace {

using swap_chain_key = std::pair<std::string, std::string>;  // (Application, SwapChainAddress)

struct present_row {
    swap_chain_key swap_chain;
    timed_interval frame;
    double raw_time = 0;  // in the clock column's own unit
    bool engine_known = false;
};

std::string line_list(const std::vector<std::size_t>& lines) {
    std::ostringstream text;
    const std::size_t shown = std::min<std::size_t>(lines.size(), 10);
    for (std::size_t i = 0; i < shown; ++i) text << (i == 0 ? "" : ", ") << lines[i];
    if (shown < lines.size()) text << ", ...";
    return text.str();
}

// The clock columns, best first: seconds, milliseconds, then performance-counter ticks.
struct clock_column {
    const char* name;
    clock_kind kind;
};
const clock_column clock_columns[] = {
    {"TimeInSeconds", clock_kind::seconds},        {"CPUStartTime", clock_kind::seconds},
    {"TimeInMs", clock_kind::milliseconds},        {"CPUStartTimeInMs", clock_kind::milliseconds},
    {"TimeInQPC", clock_kind::counter_ticks},      {"CPUStartQPC", clock_kind::counter_ticks},
    {"QPCTime", clock_kind::counter_ticks},
};

// "0x00000224B280A1C0" and "0x224B280A1C0" name the same swap chain.
bool same_swap_chain(const std::string& a, const std::string& b) {
    char* end_a = nullptr;
    char* end_b = nullptr;
    const unsigned long long x = std::strtoull(a.c_str(), &end_a, 16), y = std::strtoull(b.c_str(), &end_b, 16);
    if (!a.empty() && !b.empty() && *end_a == '\0' && *end_b == '\0') return x == y;
    return same_text_ignoring_case(a, b);
}

bool same_application(const std::string& name, const std::string& wanted) {
    return same_text_ignoring_case(name, wanted) || same_text_ignoring_case(name, wanted + ".exe");
}

std::string pair_name(const swap_chain_key& key) { return key.first + " " + key.second; }

// The (application, swap chain) pairs with their row counts, most rows first
// (the first seen first among equals).
std::vector<std::pair<swap_chain_key, std::size_t>> count_pairs(const std::vector<present_row>& rows) {
    std::vector<std::pair<swap_chain_key, std::size_t>> counts;
    for (const present_row& r : rows) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == r.swap_chain; });
        if (it == counts.end())
            counts.push_back({r.swap_chain, 1});
        else
            ++it->second;
    }
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return counts;
}

std::string counted_list(const std::vector<std::pair<swap_chain_key, std::size_t>>& counts, std::size_t from,
                         bool applications_only) {
    std::string text;
    for (std::size_t i = from; i < counts.size(); ++i)
        text += (i == from ? "" : ", ") + (applications_only ? counts[i].first.first : pair_name(counts[i].first)) +
                " (" + std::to_string(counts[i].second) + (counts[i].second == 1 ? " row)" : " rows)");
    return text;
}

std::vector<std::pair<swap_chain_key, std::size_t>> count_applications(const std::vector<present_row>& rows) {
    std::vector<present_row> by_application = rows;
    for (present_row& r : by_application) r.swap_chain.second.clear();
    return count_pairs(by_application);
}

// Keeps the rows of the chosen application and swap chain, or of the most
// frequent pair among those left; names the others in `note`. "" in `problem`
// unless the choice matches no row.
std::vector<present_row> choose_swap_chain(const std::vector<present_row>& rows, const read_options& choice,
                                           bool has_swap_chain, std::string& note, std::string& problem) {
    std::vector<present_row> candidates;
    for (const present_row& r : rows)
        if ((choice.app.empty() || same_application(r.swap_chain.first, choice.app)) &&
            (choice.swap_chain.empty() || same_swap_chain(r.swap_chain.second, choice.swap_chain)))
            candidates.push_back(r);
    if (candidates.empty() && !rows.empty()) {
        const bool app_found = choice.app.empty() || std::any_of(rows.begin(), rows.end(), [&](const present_row& r) {
                                   return same_application(r.swap_chain.first, choice.app);
                               });
        if (!app_found)
            problem = "no rows of application \"" + choice.app + "\"; the file holds " +
                      counted_list(count_applications(rows), 0, true);
        else
            problem = "no rows of swap chain \"" + choice.swap_chain + "\"; the file holds " +
                      counted_list(count_pairs(rows), 0, false);
        return {};
    }
    const auto counts = count_pairs(candidates);
    if (counts.size() < 2) return candidates;
    const swap_chain_key chosen = counts.front().first;
    std::vector<present_row> kept;
    for (const present_row& r : candidates)
        if (r.swap_chain == chosen) kept.push_back(r);
    note = std::to_string(counts.size()) + " (Application, SwapChainAddress) pairs" +
           (choice.app.empty() ? std::string(" in the file") : " of \"" + choice.app + "\"") +
           "; read the most frequent, " + pair_name(chosen) + " (" + std::to_string(kept.size()) + " of " +
           std::to_string(candidates.size()) + " rows); the others: " + counted_list(counts, 1, false) +
           "; choose with --app NAME" + (has_swap_chain ? " and --swap-chain ADDRESS" : "");
    return kept;
}

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Counter ticks per second. The file does not say; the ticks between two
// presents over the interval the tool gives for them tell it. The interval
// may belong to the later row (present to present) or the earlier one (frame
// start to the next): the reading whose ratios agree best is taken.
double counter_frequency(const std::vector<present_row>& rows) {
    std::vector<double> backward, forward;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double ticks = rows[i].raw_time - rows[i - 1].raw_time;
        const timed_interval& later = rows[i].frame;
        const timed_interval& earlier = rows[i - 1].frame;
        if (later.has_interval && later.interval_ms > 0) backward.push_back(ticks / later.interval_ms * 1000.0);
        if (earlier.has_interval && earlier.interval_ms > 0) forward.push_back(ticks / earlier.interval_ms * 1000.0);
    }
    const auto spread = [](const std::vector<double>& ratios, double centre) {
        std::vector<double> deviations;
        for (double r : ratios) deviations.push_back(std::abs(r - centre));
        return median_of(deviations);
    };
    if (backward.empty() || forward.empty()) return 0;
    const double b = median_of(backward), f = median_of(forward);
    return spread(backward, b) <= spread(forward, f) ? b : f;
}

}  // namespace

load_result parse_present_csv(const std::string& header, std::size_t header_line, std::istream& in,
                              const std::string& source, const read_options& choice) {
    const std::vector<std::string> names = split_csv_line(header);
    const auto application = column_of(names, {"Application"});
    const auto swap_chain = column_of(names, {"SwapChainAddress"});
    const auto interval = column_of(names, {"MsBetweenPresents", "FrameTime"});
    std::optional<std::size_t> time;
    clock_kind clock = clock_kind::none;
    for (const clock_column& c : clock_columns)
        if ((time = column_of(names, {c.name}))) {
            clock = c.kind;
            break;
        }
    if (!interval)
        return load_failure(source, header_line, "present-capture header has no MsBetweenPresents or FrameTime column");
    // Whether a present reached the screen: the Dropped flag, else a display
    // column that is NA for a present never displayed.
    const auto dropped = column_of(names, {"Dropped"});
    const auto displayed = column_of(names, {"MsUntilDisplayed", "DisplayedTime", "DisplayLatency"});
    // Our own export adds the engine's game thread, render thread and GPU times.
    const auto game = column_of(names, {"MsGameThread"});
    const auto render = column_of(names, {"MsRenderThread"});
    const auto gpu = column_of(names, {"MsGPU"});
    const bool has_engine = game && render && gpu;
    std::size_t needed_fields = 0;
    for (const auto& column : {application, swap_chain, interval, time, dropped, displayed, game, render, gpu})
        if (column) needed_fields = std::max(needed_fields, *column + 1);

    std::vector<present_row> rows;
    std::vector<std::size_t> timeless_lines, no_interval_lines;
    std::size_t line_number = header_line, cut_line = 0;
    csv_line line;
    while (read_csv_line(in, line_number, line)) {
        const std::string problem = fit_row(line, names.size(), needed_fields);
        const std::vector<std::string>& fields = line.fields;
        if (!problem.empty()) {
            if (!line.terminated) {
                cut_line = line_number;
                break;
            }
            return load_failure(source, line_number, problem);
        }
        if (time && is_missing_value(fields[*time])) {
            timeless_lines.push_back(line_number);
            continue;
        }
        present_row row;
        row.frame.has_interval = !is_missing_value(fields[*interval]);
        row.swap_chain = {application ? fields[*application] : std::string(), swap_chain ? fields[*swap_chain] : std::string()};
        row.frame.line = line_number;
        if (dropped)
            row.frame.dropped = fields[*dropped] == "1";
        else if (displayed)
            row.frame.dropped = is_missing_value(fields[*displayed]);
        struct wanted {
            std::size_t column;
            double* value;
        };
        std::vector<wanted> numbers;
        if (time) numbers.push_back({*time, &row.raw_time});
        if (row.frame.has_interval) numbers.push_back({*interval, &row.frame.interval_ms});
        row.engine_known = has_engine && !is_missing_value(fields[*game]) && !is_missing_value(fields[*render]) &&
                           !is_missing_value(fields[*gpu]);
        if (row.engine_known)
            numbers.insert(numbers.end(),
                           {{*game, &row.frame.game_ms}, {*render, &row.frame.draw_ms}, {*gpu, &row.frame.gpu_ms}});
        std::string bad;
        for (const wanted& w : numbers)
            if (bad.empty() && !parse_number(fields[w.column], *w.value))
                bad = "field \"" + names[w.column] + "\" is not a number: \"" + excerpt(fields[w.column]) + "\"";
        if (!bad.empty() && !line.terminated) {
            cut_line = line_number;
            break;
        }
        if (!bad.empty()) return load_failure(source, line_number, bad);
        if (row.frame.interval_ms < 0)
            return load_failure(source, line_number, "negative frame interval \"" + fields[*interval] + "\"");
        rows.push_back(std::move(row));
    }

    std::string swap_chain_note, choice_problem;
    std::vector<present_row> kept = choose_swap_chain(rows, choice, swap_chain.has_value(), swap_chain_note, choice_problem);
    if (!choice_problem.empty()) return load_failure(source, 0, choice_problem);
    if (!choice.app.empty() && !application)
        swap_chain_note = "--app " + choice.app + " left unused: the file has no Application column";

    std::string timeline = time ? names[*time] : std::string();
    if (clock == clock_kind::milliseconds) {
        for (present_row& r : kept) r.raw_time /= 1000.0;
        timeline += " (ms)";
    } else if (clock == clock_kind::seconds) {
        timeline += " (s)";
    } else if (clock == clock_kind::counter_ticks) {
        const double frequency = counter_frequency(kept);
        if (frequency > 0) {
            for (present_row& r : kept) r.raw_time /= frequency;
            char text[96];
            std::snprintf(text, sizeof text, " (performance-counter ticks at %.4g MHz, measured against the intervals)",
                          frequency / 1e6);
            timeline += text;
        } else {
            clock = clock_kind::none;
        }
    }
    if (clock == clock_kind::none)
        timeline = "the running sum of " + names[*interval] + " (the file has no usable clock)";
    std::vector<timed_interval> frames;
    for (present_row& r : kept) {
        r.frame.time_s = r.raw_time;
        if (!r.frame.has_interval) no_interval_lines.push_back(r.frame.line);
        frames.push_back(r.frame);
    }
    load_result result =
        capture_from_frames(frames, source, "present-csv", cut_line ? cut_line : line_number + 1, clock, timeline);
    if (!result.ok()) return result;
    capture& cap = result.data;
    if (dropped)
        cap.display_column = names[*dropped];
    else if (displayed)
        cap.display_column = names[*displayed];
    if (std::all_of(kept.begin(), kept.end(), [](const present_row& r) { return r.engine_known; })) {
        cap.has_timing[0] = true;  // game
        cap.has_timing[2] = true;  // draw
        cap.has_timing[5] = true;  // gpu
    }
    if (!swap_chain_note.empty()) cap.warnings.push_back(source + ": " + swap_chain_note);
    const auto note_lines = [&](const std::vector<std::size_t>& lines, const char* what) {
        if (lines.empty()) return;
        cap.warnings.push_back(source + ": " + std::to_string(lines.size()) + (lines.size() == 1 ? " row" : " rows") +
                               what + (lines.size() == 1 ? " " : "s ") + line_list(lines));
    };
    note_lines(timeless_lines, " without a time (NA) left out at line");
    note_lines(no_interval_lines, " without a frame interval (NA) kept, with no interval, at line");
    if (cut_line) cap.warnings.push_back(cut_off_warning(source, cut_line));
    return result;
}

}  // namespace frame_report
