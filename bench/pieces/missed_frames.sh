#!/usr/bin/env bash
# Bench piece: the report's missed-frame estimate, and its figures corrected for the frames the recorder missed,
# against the stand-in's truth log, 60 to 1000 fps, on the machine as it is and under a load of its own.
# MISSED_FRAMES_LOAD: busy processes for the loaded runs (default: one per core; 0 leaves the loaded runs out).
# MISSED_FRAMES_SECONDS: length of each case (default 8).
set -euo pipefail
load=${MISSED_FRAMES_LOAD:-$(nproc)}
seconds=${MISSED_FRAMES_SECONDS:-8}
before=$(cut -d' ' -f1-3 /proc/loadavg)
out=$(python3 bench/missed_frames.py "$BENCH_BUILD" "$BENCH_SCRATCH" "$BENCH_REPORT" "$seconds" "$load" \
    60 144 240 500 1000 144:uneven)
rows() { echo "$out" | sed -n "s/^$1 //p"; }
echo
echo "## Missed frames (stand-in game under Wine, $seconds s per case)"
echo
echo "The stand-in cycles through game-, render-thread-, GPU-bound and capped phases (250 frames each) with each"
echo "frame's number in its figures, the recorder records from frame 5 and dumps at the second-to-last frame, and"
echo "\`frame_report --json\` reads the dump. Each row is matched to the truth frame it shows. \"uneven\" makes every"
echo "12th frame 1.5, 2 or 3 periods long with its largest stage taking the extra time: long frames, not missed ones."
echo "Every case ran twice: first on the machine as it was (\"as found\": other builds and tests share it), then with"
echo "$load busy processes of the piece's own at normal priority, one pinned to each core in turn (\"+$load busy\";"
echo "\`MISSED_FRAMES_LOAD\` sets how many). Load: the 1-minute load average when the run ended, then the mean"
echo "number of runnable tasks sampled every 50 ms during the run; the game's own threads and Wine's server count in"
echo "both (its frame loop spins for the last 2 ms before each frame). Load average when the piece began: $before"
echo "on $(nproc) cores."
echo
echo "### The estimate"
echo
echo "True missed: the truth frames between the first row's frame and the last's that no row shows; for each"
echo "interval, the frames between its two rows' frames. Estimated: \`health.missed_frames_est\`, and per interval the"
echo "frames \`health.missed_frames_at\` gives its line. An interval's credited frames are the smaller of its estimated"
echo "and its true missed frames. Precision: credited ÷ estimated (how much of the estimate is real); recall: credited"
echo "÷ true missed (how much of what was missed the estimate finds)."
echo
echo "| fps | machine | load | truth frames | rows | true missed | estimated | precision | recall | notes |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |"
rows PR
echo
echo "Goal: precision and recall of at least 0.8 where the recorder is not saturated (frames at least twice the"
echo "polling period apart, up to about 400 fps under Wine) on a machine that leaves it a core. Where it is saturated"
echo "(500 and 1000 fps) a poll that finds two new frames leaves an interval no longer than usual, and once most"
echo "intervals hold a missed frame their median is no longer one frame: recall is expected to fall there, and the"
echo "report warns that it undercounts."
echo
echo "### The figures, corrected and uncorrected, against the truth"
echo
echo "Truth: the same figures, by report/README.md's definitions, of the truth log's frame times (the time from one"
echo "frame's stamp to the next's) over the frames the capture's kept intervals cover: from the frame of the row the"
echo "first kept interval starts at (after a partial first interval left out) to the last row's. Corrected: the"
echo "report's figures over the game's frames (\`metrics\`); uncorrected: over the recorded intervals"
echo "(\`metrics_uncorrected\`). 1 % low: the average kind, \`fps.low_1pct_avg\` (1000 / mean of the frames at or above"
echo "P99), not the integral one. Nearer: which of the two is nearer the truth (\"same\" within 0.005). Goal for the"
echo "corrected figure: average FPS within 2 % of the truth's, P99, max and the 1 % low (as a frame time) within one"
echo "polling period (\`health.polling_period_used_ms\`). The dumps come without the controller's metadata, so no"
echo "probed polling period reaches the report: where frames come slower than the polls it assumes 0.5 ms (under Wine"
echo "a poll comes every 1.1-1.2 ms), and taking the polls' blur out of the percentiles then changes little."
echo
echo "| fps | machine | load | figure | truth | corrected | uncorrected | corrected − truth | uncorrected − truth | nearer | goal |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |"
rows FIG
echo
rows SUM | sed 's/^/- /'
