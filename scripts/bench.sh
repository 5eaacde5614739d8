#!/usr/bin/env bash
# Builds and runs every benchmark and writes BENCHMARKS.md: one table per
# figure, its goal and its verdict, all from this one run on this machine.
# Nothing here asserts on time.
#
# Extra pieces: every executable bench/pieces/*.sh runs after the figures
# below, in name order, and what it prints to stdout (a "## ..." section in
# markdown, its own table, goal and verdict) is added to BENCHMARKS.md as it
# is. A piece gets the repository as its working directory, Wine's environment,
# and BENCH_BUILD (the Windows build), BENCH_SCRATCH (a folder of its own) and
# BENCH_REPORT (the native frame_report) in its environment.
#
# The locator's corpus (bench/corpus.txt, about 290 MB of packages) is kept
# outside the repository, in FRAME_TIMES_BENCH_CORPUS (default
# ~/.cache/frame_times_bench_corpus), and fetched once.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/prepare.sh quiet
out=build-bench
mkdir -p "$out"
corpus_dir=${FRAME_TIMES_BENCH_CORPUS:-$HOME/.cache/frame_times_bench_corpus}
progress() { echo "bench: $*" >&2; }

command -v npm >/dev/null || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm >/dev/null; }
progress "corpus in $corpus_dir"
bash bench/fetch_corpus.sh "$corpus_dir" > "$out/corpus.list"
mapfile -t corpus < "$out/corpus.list"
win_corpus=()
for f in "${corpus[@]}"; do win_corpus+=("Z:$(echo "$f" | tr / '\\')"); done
win() { echo "Z:$(realpath "$1" | tr / '\\')"; }

progress "report tool (native)"
cmake -S report -B build-report-native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-report-native -j 2 --target frame_report >/dev/null
report_tool=build-report-native/frame_report

progress "locator"
c++ -O2 -std=c++17 -Iprobe -Itests/support bench/locate_bench.cpp bench/pe_text.cpp probe/signature_locator.cpp \
    probe/draw_stat_signature.cpp -o "$out/locate_bench"
routine=build/host/stand_in_game.exe
locate_wine=$(wine build/bench/bench_locate.exe "under Wine (the DLL's objects, msvcrt)" "$(win $routine)" \
    "${win_corpus[@]}" | tr -d '\r')
locate_native=$("$out/locate_bench" "native (glibc)" $routine "${corpus[@]}")

progress "dump"
dump=$(wine build/bench/bench_dump.exe "$(win "$out")" | tr -d '\r')
progress "snapshot and timer"
snapshot=$(wine build/bench/bench_snapshot.exe | tr -d '\r')
timer=$(wine build/bench/bench_timer_period.exe | tr -d '\r')
progress "recorder cost"
recorder_cost=$(python3 bench/recorder_cost.py build "$out" 10 60 144 240 500 1000)
progress "recorder fidelity"
fidelity=$(python3 bench/recorder_fidelity.py build "$out/recorder" 3 60 144 240 500 1000)
timer_after=$(wine build/bench/bench_timer_period.exe | tr -d '\r')
progress "observer effect"
observer=$(python3 bench/observer_effect.py build "$out" 144 24 3 3)
progress "report tool"
report=$(python3 bench/report_tool_bench.py "$report_tool" "$out/dump.csv" "$out/report")

pieces=""
for piece in bench/pieces/*.sh; do
    [ -x "$piece" ] || continue
    progress "piece $piece"
    mkdir -p "$out/pieces/$(basename "$piece" .sh)"
    pieces+=$'\n'$(BENCH_BUILD=build BENCH_SCRATCH="$out/pieces/$(basename "$piece" .sh)" \
        BENCH_REPORT="$report_tool" "$piece")$'\n'
done

cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
load=$(cut -d' ' -f1-3 /proc/loadavg)
locate_check() { echo "$1" | grep '^CHECK' | sed 's/^CHECK /    /'; }
{
    cat <<EOF
# Benchmarks

Produced by \`bash scripts/bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'), $cpu, $(nproc) cores, $(uname -sr),
$(wine --version), $(clang --version | head -1). One run: every figure, ratio and verdict below comes from it.
The machine is shared and noisy (load average $load when the run ended, on $(nproc) cores): times are best of
several interleaved runs, and ratios compare runs made side by side. Where each figure ran is in its table.

## Location

The locator's scan over the code sections of real third-party Windows binaries (bench/corpus.txt: $(grep -c '^file' bench/corpus.txt)
files from $(grep -c '^package' bench/corpus.txt) npm packages built by MSVC, clang and GCC, AVX2-dense ones included), timed
against one \`memchr\` pass over as many bytes by the same C runtime: under Wine the DLL's own objects with the
runtime it imports (Wine's msvcrt), as in the game; natively the same source with glibc. "plain scan" is
\`memchr\` to each C5 and the full compare, the scan before the two-byte filter.

| set | where | size | C5 bytes per MB | locator | plain scan | one memchr pass | plain scan / memchr | locator / memchr | goal | verdict |
| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |
$(echo "$locate_wine" | grep '^|')
$(echo "$locate_native" | grep '^|')

Results against the plain scan, false matches, and the stand-in's routine spliced in at random places (goal:
no false match, no disagreement, found once at its place every time):

$(locate_check "$locate_wine")
$(locate_check "$locate_native")

## Dump (under Wine)

A full ring written as the DLL writes frame_record.csv, against one \`fwrite\` of the same bytes (both opened
in binary mode, 15 interleaved runs, best of each).

| ring | dump | its rows alone, written to NUL | one fwrite | dump / fwrite | goal | verdict |
| --- | --- | --- | --- | --- | --- | --- |
$dump

## Recorder's own CPU (stand-in game under Wine)

The recorder thread's CPU time per second of wall time over 10 s, read from its thread times by the kernel
(/proc/PID/task/TID/schedstat, from outside the thread), at each frame rate. Apart: Wine's server, which
serves the thread's timer waits, over the same 10 s without and with the recorder.

| fps | recorder thread | goal | verdict | times it blocked per second | CPU per block | Wine's server without the DLL | with the recorder | difference |
| --- | --- | --- | --- | --- | --- | --- | --- | --- |
$recorder_cost

Timer period (500 µs high-resolution waitable timer, re-armed one-shot, 2000 waits), before and after the
recorder runs; snapshot cost (one read of the six figures over fake host memory):

    $timer
    $timer_after
    $snapshot

## Recorder fidelity (stand-in game under Wine, 3 s per rate)

| fps | frame time ms | frames captured | share | interval error median ms | P99 ms | max ms |
| --- | --- | --- | --- | --- | --- | --- |
$fidelity

## Observer effect (stand-in game under Wine, 144 fps, 24 s per run)

The stand-in's frame times from its own truth log, from 4 s after its start to 1 s before its end. Goal: P99
and P99.9 within the run-to-run noise of the runs without the DLL, and no frame delayed by a dump. The
streamed capture is \`frame_times_ctl capture\`, started 1 s into the run: it injects the DLL, starts the
recorder and dumps about once a second. The timed dumps are called from outside the game every 3 s on a remote
thread of their own (bench_dump_caller), which notes when each call starts and ends.

$(echo "$observer" | grep -v '^DUMPS')

$(echo "$observer" | grep '^DUMPS' | sed 's/^DUMPS /Dumps: /')

## Report tool (native)

\`frame_report\` on a full ring (the dump benchmark's file), best of 7 interleaved runs, against reading the
file's bytes once with \`cat\` (a process as well).

| task | input | time | / reading the bytes | output |
| --- | --- | --- | --- | --- |
$report
$pieces
EOF
    cat bench/NOTES.md
} > BENCHMARKS.md
cat BENCHMARKS.md
