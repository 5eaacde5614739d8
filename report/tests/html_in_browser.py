#!/usr/bin/env python3
"""Loads frame_report's --html pages (of captures, and of sets of runs) into
headless Chromium and checks that they render: the sections are there, the
inline SVG plots are laid out with their panels and lines (and a set page's
points, bands and curves), nothing is fetched, no script error is raised, and
a hostile metadata value stays text.

Usage: html_in_browser.py FRAME_REPORT WORK_DIR. $CHROMIUM names the browser (default chromium);
exit 77 (skipped) without it.
"""
import html.parser
import json
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
HOSTILE_LABEL = "<script>document.title='changed'</script>&amp;"

# Collects script errors and failed loads from the first moment on.
ERROR_CATCHER = """<script>window.page_errors = [];
window.addEventListener('error', function (e) {
  window.page_errors.push(String(e.message || (e.target && (e.target.src || e.target.href)) || e));
}, true);</script>"""

# Runs after the body is parsed; getBBox and getBoundingClientRect lay the page out.
PROBE = """<script>(function () {
  var r = {};
  try {
    var svgs = document.querySelectorAll('figure.plot > svg');
    r.svgs = svgs.length;
    r.svg_namespace_ok = Array.prototype.every.call(svgs, function (s) {
      return s.namespaceURI === 'http://www.w3.org/2000/svg'; });
    r.svg_sizes = Array.prototype.map.call(svgs, function (s) {
      var b = s.getBoundingClientRect(); return [b.width, b.height]; });
    r.panels = document.querySelectorAll('figure.plot > svg g.panel').length;
    var lines = document.querySelectorAll('figure.plot > svg polyline');
    r.polylines = lines.length;
    r.polylines_drawn = Array.prototype.filter.call(lines, function (l) {
      var b = l.getBBox(); return b.width > 0; }).length;
    r.sections = Array.prototype.map.call(document.querySelectorAll('section'), function (s) {
      return s.className; });
    r.cells = Array.prototype.map.call(document.querySelectorAll('table.metadata td, table.runs td'), function (td) {
      return td.textContent; });
    r.run_points = Array.prototype.filter.call(document.querySelectorAll('figure.plot circle.run-point'), function (c) {
      var b = c.getBoundingClientRect(); return b.width > 0 && b.height > 0; }).length;
    r.ci_bands = document.querySelectorAll('figure.plot rect.ci').length;
    r.run_curves = document.querySelectorAll('figure.plot polyline.run-curve').length;
    r.scripts = document.scripts.length;
    r.resources = performance.getEntriesByType('resource').map(function (e) { return e.name; });
    r.title = document.title;
  } catch (e) {
    r.exception = String(e);
  }
  r.errors = window.page_errors;
  document.body.setAttribute('data-probe', JSON.stringify(r));
})();</script>"""


class ProbeReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.probe = None

    def handle_starttag(self, tag, attrs):
        if tag == "body":
            self.probe = dict(attrs).get("data-probe")


def capture_text(base_ms, torn):
    """400 rows of frames around base_ms with a few spikes; `torn` adds a newer row among older ones."""
    rows = ["clock,frame,game,game_cp,draw,draw_cp,rhit,gpu"]
    clock = 20.0
    for i in range(400):
        frame = 0.0 if i == 0 else base_ms + (i % 7) * 0.3 + (25.0 if i % 97 == 0 else 0.0)
        clock += frame / 1000.0
        rows.append("%.4f,%.2f,%.2f,0.50,%.2f,0.40,0.30,%.2f" % (clock, frame, base_ms * 0.5, base_ms * 0.4, base_ms * 0.8))
        if torn and i == 100:
            rows.append("%.4f,%.2f,1.00,0.50,1.00,0.40,0.30,1.00" % (clock + 5.0, base_ms))
    return "\r\n".join(rows) + "\r\n"


def run_chromium(chromium, page):
    with open(page, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("<head>", "<head>\n" + ERROR_CATCHER, 1).replace("</body>", PROBE + "\n</body>", 1)
    probed = page + ".probed.html"
    with open(probed, "w", encoding="utf-8") as f:
        f.write(text)
    profile = tempfile.mkdtemp(prefix="frame_report_chromium_")
    try:
        result = subprocess.run(
            [chromium, "--headless", "--disable-gpu", "--no-sandbox", "--disable-dev-shm-usage",
             "--no-first-run", "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0",
             "--window-size=1200,900", "--dump-dom", "file://" + os.path.abspath(probed)],
            capture_output=True, text=True, timeout=180)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    reader = ProbeReader()
    reader.feed(result.stdout)
    if reader.probe is None:
        raise AssertionError("%s: no probe result in the DOM (exit %d)\n%s" % (page, result.returncode, result.stderr[-3000:]))
    console = [line for line in result.stderr.splitlines() if "CONSOLE" in line]
    return json.loads(reader.probe), console


def check(page, probe, console, title, sections, svgs, runs=0):
    problems = []

    def expect(ok, what):
        if not ok:
            problems.append(what)

    expect("exception" not in probe, "probe raised %s" % probe.get("exception"))
    expect(probe.get("errors") == [], "script or load errors: %s" % probe.get("errors"))
    expect(console == [], "console messages: %s" % console)
    expect(probe.get("resources") == [], "fetched: %s" % probe.get("resources"))
    expect(probe.get("scripts") == 2, "%s scripts, only the test's two expected" % probe.get("scripts"))
    expect(probe.get("title") == title, "title %r, expected %r" % (probe.get("title"), title))
    for section in sections:
        expect(section in probe.get("sections", []), "no %s section" % section)
    expect(probe.get("svgs") == svgs, "%s plots, expected %d" % (probe.get("svgs"), svgs))
    expect(probe.get("svg_namespace_ok") is True, "plot not parsed as SVG")
    expect(all(w > 300 and h > 300 for w, h in probe.get("svg_sizes", [])), "plot sizes %s" % probe.get("svg_sizes"))
    expect(probe.get("panels") == 3 * svgs, "%s panels, expected %d" % (probe.get("panels"), 3 * svgs))
    expect(probe.get("polylines", 0) > 0 and probe.get("polylines_drawn") == probe.get("polylines"),
           "%s of %s lines drawn" % (probe.get("polylines_drawn"), probe.get("polylines")))
    expect(HOSTILE_LABEL in probe.get("cells", []), "the hostile label is not shown as text")
    if runs:  # a set page: two points per run (average FPS, 1 % low), a curve per run
        expect(probe.get("run_points") == 2 * runs, "%s run points laid out, expected %d" % (probe.get("run_points"), 2 * runs))
        expect(probe.get("run_curves") == runs, "%s run curves, expected %d" % (probe.get("run_curves"), runs))
        expect(probe.get("ci_bands", 0) >= 2, "%s interval bands" % probe.get("ci_bands"))
    if problems:
        raise AssertionError("%s:\n  %s" % (page, "\n  ".join(problems)))


def main():
    frame_report, work = sys.argv[1], sys.argv[2]
    chromium = shutil.which(os.environ.get("CHROMIUM", "chromium"))
    if not chromium:
        print("chromium not found: the browser test is skipped (scripts/install-deps.sh installs it)")
        return SKIPPED
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    a, b = os.path.join(work, "a & b.csv"), os.path.join(work, "slow.csv")
    with open(a, "w", newline="") as f:
        f.write(capture_text(16.0, torn=True))
    with open(b, "w", newline="") as f:
        f.write(capture_text(20.0, torn=False))
    with open(os.path.join(work, "a & b.json"), "w") as f:
        json.dump({"format": 1, "capture": {"label": HOSTILE_LABEL, "comment": "browser test"},
                   "system": {"os": "Windows 10.0.19045", "wine": None, "gpus": [{"name": "GPU <One>"}]}}, f)

    a2, b2 = os.path.join(work, "a2.csv"), os.path.join(work, "slow2.csv")
    with open(a2, "w", newline="") as f:
        f.write(capture_text(16.3, torn=False))
    with open(b2, "w", newline="") as f:
        f.write(capture_text(19.6, torn=False))

    cases = [
        ([a], "a & b.csv", ["metadata", "load-warnings", "health", "metrics", "plots"], 1, 0),
        (["compare", a, b], "a & b.csv vs slow.csv", ["capture", "metadata", "health", "metrics", "plots"], 1, 0),
        ([a, b], "a & b.csv, slow.csv", ["capture", "metadata", "health", "metrics", "plots"], 2, 0),
        (["runs", a, a2, b], "Set of 3 runs", ["runs", "plots", "health", "metrics"], 1, 3),
        (["compare", a, a2, "--", b, b2], "Set A (2 runs) vs set B (2 runs)", ["runs", "verdicts", "plots", "health"],
         1, 4),
    ]
    for number, (args, title, sections, svgs, runs) in enumerate(cases, 1):
        page = os.path.join(work, "page%d.html" % number)
        made = subprocess.run([frame_report, "--html", page, *args], capture_output=True, text=True, timeout=120)
        if made.returncode != 0:
            raise AssertionError("frame_report %s failed: %s" % (args, made.stderr))
        probe, console = run_chromium(chromium, page)
        check(page, probe, console, title, sections, svgs, runs)
        print("%s: %d plot(s), %d panels, %d lines drawn, sections %s" %
              (os.path.basename(page), probe["svgs"], probe["panels"], probe["polylines_drawn"],
               sorted(set(probe["sections"]))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
