#!/usr/bin/env bash
# The demo: the stand-in game runs with the frame_times DLL loaded; the DLL
# averages a few seconds of frames and records every frame it sees; the
# results are printed, and the report tool turns the capture into statistics
# and a plot.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
bash scripts/build.sh >/dev/null
echo "built: build/pellvar_frame_times.dll, build/host/stand_in_game.exe"

demo_dir="$PWD/out/demo"
rm -rf "$demo_dir" && mkdir -p "$demo_dir"
cp build/pellvar_frame_times.dll "$demo_dir/"
win_dir="Z:${demo_dir//\//\\}"

# 144 frames a second for 6 seconds: samples every frame of seconds 1 to 4,
# flush at 4.2 s; recording from frame 10, dump at 5.8 s.
echo
echo "== stand-in game, 144 fps, with the DLL loaded (stat lines once a second)"
wine build/host/stand_in_game.exe --fps 144 --seconds 6 --dll "$win_dir\\pellvar_frame_times.dll" \
    --call 144-575:sample --call 605:flush --call 10:record --call 835:record_dump

echo
echo "== frame_times.txt (averages over the sampled frames)"
read -r word count game game_cp draw draw_cp rhit gpu < <(tr -d '\r' < "$demo_dir/frame_times.txt")
if [ "$word" = ok ]; then
    printf '  samples  %s\n  game     %s ms\n  game_cp  %s ms\n  draw     %s ms\n  draw_cp  %s ms\n  rhit     %s ms\n  gpu      %s ms\n' \
        "$count" "$game" "$game_cp" "$draw" "$draw_cp" "$rhit" "$gpu"
else
    cat "$demo_dir/frame_times.txt"
fi

echo
echo "== frame_record.csv: $(($(wc -l < "$demo_dir/frame_record.csv") - 1)) rows; the first ones:"
head -n 6 "$demo_dir/frame_record.csv" | tr -d '\r' | sed 's/^/  /'

if [ -f report/CMakeLists.txt ]; then
    cmake -S report -B build-report-native -DCMAKE_BUILD_TYPE=Release -DFRAME_REPORT_TESTS=OFF >/dev/null
    cmake --build build-report-native -j 2 --target frame_report >/dev/null
    echo
    echo "== report"
    build-report-native/frame_report "$demo_dir/frame_record.csv" --plot "$demo_dir/frame_record.svg"
    echo "plot: $demo_dir/frame_record.svg"
fi
