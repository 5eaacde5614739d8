#!/usr/bin/env bash
# Builds the CSV reader's fuzz target natively (clang, libFuzzer, ASan) and
# runs it: run_fuzz.sh SECONDS WORKDIR. Exit 0 when nothing was found.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
seconds="${1:-60}"
work="${2:-$root/build-fuzz}"
mkdir -p "$work/corpus"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/report/include" -I"$root/report/src/reading" -I"$root/report/src/figures" -I"$root/report/src/writing" \
    "$here/capture_reader_fuzz.cpp" "$root"/report/src/*/*.cpp \
    -o "$work/capture_reader_fuzz"
# Seeds: a well-formed capture, a torn row and a few broken ones.
h='clock,frame,game,game_cp,draw,draw_cp,rhit,gpu'
printf '%s\r\n1.0000,0.00,4.00,1.00,3.00,0.80,2.00,5.00\r\n1.0100,10.00,4.10,1.00,3.00,0.80,2.00,5.10\r\n' "$h" >"$work/corpus/good"
printf '%s\n1.0,0.00,1,1,1,1,1,1\n0.9,-1.00,1,1,1,1,1,1\n1.2,3.00,1,1,1,1,1,1\n' "$h" >"$work/corpus/torn"
printf '%s\n1,2,3\n' "$h" >"$work/corpus/short"
printf 'clock,frame\n' >"$work/corpus/header"
cd "$work"
"$work/capture_reader_fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$work/corpus"
