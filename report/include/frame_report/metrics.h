#pragma once
// Summary metrics of one capture; README.md defines each exactly as computed.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame_report/capture.h"

namespace frame_report {

struct frame_time_stats {
    double mean = 0, median = 0, min = 0, max = 0, stddev = 0;
    double p95 = 0, p99 = 0, p99_9 = 0;
};

struct component_stats {
    double mean = 0, median = 0, p99 = 0;
};

// Order of the per-frame component columns in metrics::components.
enum class component : std::size_t { game, game_cp, draw, draw_cp, rhit, gpu };
constexpr std::size_t component_count = 6;
const char* component_name(component c);   // the CSV column name
const char* component_label(component c);  // the glossary's name, e.g. "render thread (draw)"

// An interval the missed-frame estimate counts: the line of the row that ends it
// and the frames it holds beyond its own.
struct missed_interval {
    std::size_t line = 0;
    std::size_t frames = 0;
};

// A stretch in which the recorder saw nothing although the game ran on: an
// interval long enough (README.md gives the length) that holds missed frames.
struct unseen_stretch {
    std::size_t line = 0;  // of the row that ends it
    double length_ms = 0;
    std::size_t frames = 0;  // estimated frames in it that the recorder did not see
};

// Where the polling period the health rules use comes from.
enum class poll_period_source { seen, probe, assumed };
const char* poll_period_source_name(poll_period_source s);  // "seen", "probe", "assumed"

// More than this share (%) of the frames estimated missed is worth a warning
// wherever the figures are printed.
constexpr double missed_frames_warning_pct = 0.1;

// What the capture can and cannot show; README.md defines each figure.
struct capture_health {
    bool polling_period_seen = false;  // intervals cluster at the recorder's poll
    double polling_period_ms = 0;      // seen, probed, or the recorder's shortest wait when neither
    poll_period_source period_source = poll_period_source::assumed;
    bool at_polls_limit = false;       // frames come about as fast as the polls: FPS is a lower bound
    std::size_t missed_frames = 0;     // estimated frames the recorder never saw
    std::vector<missed_interval> missed_at;  // where they were counted, in file order
    double missed_frames_pct = 0;      // of intervals + missed frames
    // The longest interval shorter than an unseen stretch that holds missed
    // frames: a game that stalled there and caught up had a frame about this long.
    double longest_missed_interval_ms = 0;
    double steady_share_pct = 0;       // intervals within one poll of their neighbours' median
    bool partial_first_left_out = false;
    std::vector<unseen_stretch> unseen;  // in file order
    double unseen_ms = 0;                // their total length
    double unseen_pct = 0;               // of all frame time
    bool unreliable = false;             // unseen time or missed share past README.md's thresholds
    std::vector<std::string> figure_warnings;  // the lines that qualify the figures, see figure_warnings()
    std::vector<std::string> warnings;         // figure_warnings, then the tail figures' warnings
    // Another tool's capture sees every present: its health is what the file
    // says of them, and the polling figures above do not apply.
    bool present_based = false;
    std::string display_column;        // the column telling displayed from dropped; "" when the file has none
    std::size_t dropped_presents = 0;  // presents the file says were never displayed
    double dropped_presents_pct = 0;   // of the rows read
    double sample_period_ms = 0;       // not 0: the rows are samples this far apart, not presents
};

// Time spent in frames slower than one frame rate.
struct time_below_fps {
    double fps = 0;
    double seconds = 0;  // sum of the intervals longer than 1000 / fps ms
    double pct = 0;      // of all frame time
};

// How much successive intervals differ.
struct frame_to_frame {
    double mean_abs_diff_ms = 0;
    double above_4ms_pct = 0, above_8ms_pct = 0, above_12ms_pct = 0;  // of successive pairs
};

struct metric_options {
    std::vector<double> below_fps = {30, 60, 144};
    // The recorder's polling period measured on the capturing machine
    // (metadata "recorder.poll_period_ms"); used in place of the assumed one.
    std::optional<double> probed_poll_period_ms;
};

struct metrics {
    std::string source;
    std::string format;    // the capture's format (capture::format)
    std::string timeline;  // where its clock comes from (capture::timeline)
    std::size_t frames = 0;     // kept rows
    std::size_t intervals = 0;  // frames - 1
    std::size_t torn_rows = 0;
    // The game's frames the figures count: every interval, plus the frames
    // the health rule finds missed inside intervals (README.md).
    std::size_t game_frames = 0;
    double duration_s = 0;      // sum of intervals
    double average_fps = 0;     // game frames / sum of intervals
    // The smallest step the frame values are written in (0.01 ms for the
    // recorder's files): differences not larger than it are no difference.
    double resolution_ms = 0.01;

    frame_time_stats frame_time_ms;
    double p1_fps = 0, p0_1_fps = 0;                  // from P99 / P99.9 frame time
    double low_1pct_fps = 0, low_0_1pct_fps = 0;      // averages of the slow tail
    double low_1pct_integral_fps = 0, low_0_1pct_integral_fps = 0;  // the slowest 1% / 0.1% of the time
    std::vector<time_below_fps> time_below;
    frame_to_frame variation;

    std::size_t stutter_window = 0;
    std::size_t stutter_count = 0;
    double stutter_time_share_pct = 0;

    std::array<component_stats, component_count> components{};
    const component_stats& of(component c) const { return components[static_cast<std::size_t>(c)]; }

    double limited_by_game_pct = 0;
    double limited_by_render_pct = 0;
    double limited_by_gpu_pct = 0;
    double limited_by_waiting_pct = 0;  // none of the three fills the frame: a cap, sync or waiting

    capture_health health;

    // The same figures over the intervals as recorded, each counted as one
    // frame, the percentiles read straight from them; null when neither the
    // missed frames nor the polls' blur changed a figure (then they equal the
    // figures above).
    std::shared_ptr<const metrics> uncorrected;
    // The figures over the game's frames with the percentiles read straight
    // from them, the polls' blur left in; null for other tools' files.
    std::shared_ptr<const metrics> without_poll_correction;
    // P95, P99, P99.9 and the figures read from them have the polls' blur
    // taken out (README.md says when).
    bool poll_blur_taken_out = false;
};

// What held a frame back. README.md gives the rule and its threshold.
enum class frame_limiter { game, render, gpu, waiting };
const char* limiter_label(frame_limiter l);  // "game thread", ..., "waiting (frame cap or sync)"

// One verdict per row that has a frame interval, in row order.
std::vector<frame_limiter> frame_limiters(const capture& cap);

// The verdict most of a capture's frames get, and their share in %: the one
// line the controller's live figures and watch print.
struct limiter_share {
    frame_limiter limiter = frame_limiter::waiting;
    double pct = 0;
};
limiter_share main_limiter(const metrics& m);

struct capture_metadata;
// What the capture's metadata settles before the figures are computed: the
// probed polling period goes into the options; when the controller recorded
// its decision on the partial first row, the report's own guess is undone.
void apply_capture_metadata(const capture_metadata& metadata, capture& cap, metric_options& options);

// The game's frames the figures are taken over, in order (README.md: an
// interval holding missed frames becomes that many frames).
std::vector<double> game_frame_times(const capture& cap, const metric_options& options = {});

// Expects a capture from load_capture (at least two kept rows).
metrics compute_metrics(const capture& cap, const metric_options& options = {});

// A few lines for a quick look: frames, duration, FPS, 1% low, P99, limiters,
// then the figure warnings.
std::string short_summary(const metrics& m);

}  // namespace frame_report
