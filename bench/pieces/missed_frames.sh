#!/usr/bin/env bash
# Bench piece: the report's missed-frame estimate against the stand-in's truth log, 60 to 1000 fps.
set -euo pipefail
table=$(python3 bench/missed_frames.py "$BENCH_BUILD" "$BENCH_SCRATCH" "$BENCH_REPORT" 4 60 144 240 500 1000 144:uneven)
echo
echo "## Missed-frame estimate (stand-in game under Wine, 4 s per case)"
echo
echo "The stand-in cycles through game-, render-thread-, GPU-bound and capped phases (250 frames each) with each"
echo "frame's number in its figures, the recorder records from frame 5 and dumps at the second-to-last frame, and"
echo "\`frame_report --json\` reads the dump. Each row is matched to the truth frame it shows. True missed: the truth"
echo "frames between the first row's frame and the last's that no row shows; for each interval, the frames between"
echo "its two rows' frames. Estimated: \`health.missed_frames_est\`, and per interval the frames"
echo "\`health.missed_frames_at\` gives its line. An interval's credited frames are the smaller of its estimated and"
echo "its true missed frames. Precision: credited ÷ estimated (how much of the estimate is real); recall: credited ÷"
echo "true missed (how much of what was missed the estimate finds). \"uneven\" makes every 12th frame 1.5, 2 or 3"
echo "periods long with its largest stage taking the extra time: long frames, not missed ones."
echo
echo "| fps | truth frames | rows | true missed | estimated | precision | recall | notes |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- |"
echo "$table"
echo
echo "Goal: precision and recall of at least 0.8 where the recorder is not saturated (frames at least twice the"
echo "polling period apart, up to about 400 fps under Wine). Where it is saturated (500 and 1000 fps) a poll that finds"
echo "two new frames leaves an interval no longer than usual, and once most intervals hold a missed frame their median"
echo "is no longer one frame: recall is expected to fall there, and the report warns that it undercounts."
