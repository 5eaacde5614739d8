#!/usr/bin/env bash
# The demo: the stand-in game runs; the controller injects the frame_times DLL
# into it, averages a few seconds of frames (measure) and captures every frame
# of a few seconds into a file with its metadata (capture); the report tool turns the capture into statistics, a plot
# and one HTML page.
# Then three captures at each of two frame rates, compared set against set with a verdict per metric, and one
# capture exported in the formats other tools read.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/prepare.sh quiet
echo "built: build/pellvar_frame_times.dll, build/host/stand_in_game.exe"

demo_dir="$PWD/out/demo"
rm -rf "$demo_dir" && mkdir -p "$demo_dir"
cp build/pellvar_frame_times.dll "$demo_dir/"
# A name of its own, so the controller finds this game and no other.
cp build/host/stand_in_game.exe "$demo_dir/demo_game.exe"
win_dir="Z:${demo_dir//\//\\}"
ctl=build/controller/frame_times_ctl.exe

echo
echo "== the stand-in game at 144 fps (its own stat line once a second)"
wine "$demo_dir/demo_game.exe" --fps 144 --seconds 16 > "$demo_dir/game.log" 2>&1 &
game=$!
trap 'kill $game 2>/dev/null || true' EXIT
sleep 2
head -n 1 "$demo_dir/game.log"

echo
echo "== frame_times_ctl measure: the DLL injected, sampled 20 times a second for 3 s"
wine "$ctl" measure --name demo_game --dll "$win_dir\\pellvar_frame_times.dll" --rate 20 --seconds 3

echo
echo "== frame_times_ctl capture: every frame of the next 4 s into a file of its own, with its metadata"
wine "$ctl" capture --name demo_game --dll "$win_dir\\pellvar_frame_times.dll" --seconds 4 --output "$win_dir" \
    --label demo --comment "stand-in game at 144 fps"
capture_csv=$(ls "$demo_dir"/demo_game_*.csv | head -n 1)
capture_json="${capture_csv%.csv}.json"

echo
echo "== $(basename "$capture_csv"): $(($(wc -l < "$capture_csv") - 1)) rows, frame_record.csv's format; the first ones:"
head -n 6 "$capture_csv" | tr -d '\r' | sed 's/^/  /'
echo
echo "== $(basename "$capture_json")"
sed 's/^/  /' "$capture_json"

cmake -S report -B build-report-native -DCMAKE_BUILD_TYPE=Release -DFRAME_REPORT_TESTS=OFF >/dev/null
cmake --build build-report-native -j 2 --target frame_report >/dev/null
echo
echo "== frame_report"
build-report-native/frame_report "$capture_csv" --plot "$demo_dir/capture.svg" --html "$demo_dir/capture.html"
echo "plot: $demo_dir/capture.svg"
echo "page (the answer first: headline, warnings, plots, every figure, metadata folded; one file): $demo_dir/capture.html"
wait $game 2>/dev/null || true
echo
echo "== the game's own stat lines"
sed 's/^/  /' "$demo_dir/game.log"

echo
echo "== two settings, three runs each: the stand-in game at 144 fps (A) and at 120 fps (B), 3 s captures"
sets_dir="$demo_dir/sets"
mkdir -p "$sets_dir"
for fps in 144 120; do
    wine "$demo_dir/demo_game.exe" --fps "$fps" --seconds 40 > "$sets_dir/game_$fps.log" 2>&1 &
    game=$!
    sleep 2
    for run in 1 2 3; do
        wine "$ctl" capture --name demo_game --dll "$win_dir\\pellvar_frame_times.dll" --seconds 3 \
            --output "$win_dir\\sets\\fps${fps}_run$run.csv" --label "$fps fps, run $run" > /dev/null 2>&1
        echo "  captured sets/fps${fps}_run$run.csv"
    done
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
done
echo
echo "== frame_report compare A1 A2 A3 -- B1 B2 B3 (a few of the metrics; every one in the full output)"
build-report-native/frame_report compare "$sets_dir"/fps144_run{1,2,3}.csv -- "$sets_dir"/fps120_run{1,2,3}.csv |
    grep -E '^(A|B):|^  [0-9]|^Verdict|^Metric|^Average FPS|^1% low|^Frame time (mean|median|P99) |^Stutters ' |
    sed 's/^/  /'
echo
echo "== frame_report export: one capture for other tools"
build-report-native/frame_report export --format present-csv --preamble "$sets_dir/fps144_run1.csv" "$demo_dir/fps144_run1_present.csv"
head -n 11 "$demo_dir/fps144_run1_present.csv" | cut -c1-150 | sed 's/^/  /'
build-report-native/frame_report export --format analyser-json "$sets_dir/fps144_run1.csv" "$demo_dir/fps144_run1_session.json"
head -n 12 "$demo_dir/fps144_run1_session.json" | sed 's/^/  /'
