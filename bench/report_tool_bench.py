#!/usr/bin/env python3
"""The report tool on a full ring (65536 rows): time to summarise and to plot,
against reading the file's bytes once (cat, a process as well), best of
several runs each, interleaved; and the plot's size.
Prints markdown table rows. Usage: report_tool_bench.py FRAME_REPORT CSV SCRATCH"""
import os, subprocess, sys, time


def best_of(runs, commands):
    best = [float("inf")] * len(commands)
    for _ in range(runs):
        for i, command in enumerate(commands):
            start = time.perf_counter()
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
            best[i] = min(best[i], time.perf_counter() - start)
    return best


def main():
    tool, csv, scratch = sys.argv[1:4]
    os.makedirs(scratch, exist_ok=True)
    svg = os.path.join(scratch, "full_ring.svg")
    rows = sum(1 for _ in open(csv, "rb")) - 1
    read, summary, plot = best_of(7, [["cat", csv], [tool, csv], [tool, csv, "--plot", svg]])
    size = os.path.getsize(csv)
    print(f"| read the file's bytes once (cat) | {rows} rows, {size / 1e6:.2f} MB | {read * 1e3:.1f} ms | 1.00 | |")
    print(f"| summarise | | {summary * 1e3:.1f} ms | {summary / read:.1f} | |")
    print(f"| summarise and plot | | {plot * 1e3:.1f} ms | {plot / read:.1f} | {os.path.getsize(svg) / 1e3:.0f} kB SVG |")


main()
