#!/usr/bin/env bash
# The demo: the stand-in game runs; the controller injects the frame_times DLL
# into it, averages a few seconds of frames (measure) and records every frame
# (capture); the report tool turns the capture into statistics and a plot.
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
echo "== frame_times_ctl capture: every frame for 4 s"
wine "$ctl" capture --name demo_game --dll "$win_dir\\pellvar_frame_times.dll" --seconds 4

echo
echo "== frame_record.csv: $(($(wc -l < "$demo_dir/frame_record.csv") - 1)) rows; the first ones:"
head -n 6 "$demo_dir/frame_record.csv" | tr -d '\r' | sed 's/^/  /'

cmake -S report -B build-report-native -DCMAKE_BUILD_TYPE=Release -DFRAME_REPORT_TESTS=OFF >/dev/null
cmake --build build-report-native -j 2 --target frame_report >/dev/null
echo
echo "== frame_report"
build-report-native/frame_report "$demo_dir/frame_record.csv" --plot "$demo_dir/frame_record.svg"
echo "plot: $demo_dir/frame_record.svg"
wait $game 2>/dev/null || true
echo
echo "== the game's own stat lines"
sed 's/^/  /' "$demo_dir/game.log"
