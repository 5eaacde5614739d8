#!/usr/bin/env python3
"""Loads frame_report's --html pages (of captures, and of sets of runs) into
headless Chromium and checks them as a reader meets them: the sections are
there, the inline SVG plots are laid out with their panels and lines (and a set
page's points, bands and curves), nothing is fetched, no script error is raised,
and a hostile metadata value stays text. On a capture's page also: the
headline's figures equal the JSON's, the headline and the frame-time plot fit
the first 900 px of a 1280 px wide window, the metadata is folded, every metric
opens its definition, and the page prints to PDF on A4 and Letter with every
plot whole on one page.

Usage: html_in_browser.py FRAME_REPORT WORK_DIR. $CHROMIUM names the browser (default chromium);
exit 77 (skipped) without it. The print check needs poppler's pdftotext and pdfinfo.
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
  function bottom(e) { return e ? e.getBoundingClientRect().bottom + window.scrollY : null; }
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
    r.tags = Array.prototype.map.call(document.querySelectorAll('.tag'), function (t) { return t.textContent; });
    r.headline_figures = Array.prototype.map.call(document.querySelectorAll('.headline [data-key]'), function (v) {
      var side = v.closest('[data-side]');
      return [v.getAttribute('data-key'), side ? side.getAttribute('data-side') : '', v.textContent]; });
    r.window_width = window.innerWidth;
    r.headline_bottom = bottom(document.querySelector('.headline'));
    r.frame_time_plot_bottom = bottom(document.querySelector('figure.plot.frame-time'));
    var metadata = document.querySelectorAll('details.metadata');
    r.metadata_folded = metadata.length > 0 && Array.prototype.every.call(metadata, function (d) {
      return !d.open && Array.prototype.every.call(d.querySelectorAll('table, p'), function (e) {
        return !e.checkVisibility(); }); });
    r.metric_rows = document.querySelectorAll('table.metrics tbody tr').length;
    r.defined_rows = document.querySelectorAll('table.metrics tbody tr td:first-child > details.definition').length;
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


def chromium_command(chromium, profile, *args):
    return [chromium, "--headless", "--disable-gpu", "--no-sandbox", "--disable-dev-shm-usage", "--no-first-run",
            "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0", *args]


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
            chromium_command(chromium, profile, "--window-size=1280,900", "--hide-scrollbars", "--dump-dom",
                             "file://" + os.path.abspath(probed)),
            capture_output=True, text=True, timeout=180)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    reader = ProbeReader()
    reader.feed(result.stdout)
    if reader.probe is None:
        raise AssertionError("%s: no probe result in the DOM (exit %d)\n%s" % (page, result.returncode, result.stderr[-3000:]))
    console = [line for line in result.stderr.splitlines() if "CONSOLE" in line]
    return json.loads(reader.probe), console


def json_value(metrics, key):
    value = metrics
    for part in key.split("."):
        value = value[part]
    return value


def check(page, probe, console, case, report_json):
    problems = []

    def expect(ok, what):
        if not ok:
            problems.append(what)

    expect("exception" not in probe, "probe raised %s" % probe.get("exception"))
    expect(probe.get("errors") == [], "script or load errors: %s" % probe.get("errors"))
    expect(console == [], "console messages: %s" % console)
    expect(probe.get("resources") == [], "fetched: %s" % probe.get("resources"))
    expect(probe.get("scripts") == 2, "%s scripts, only the test's two expected" % probe.get("scripts"))
    expect(probe.get("title") == case["title"], "title %r, expected %r" % (probe.get("title"), case["title"]))
    for section in case["sections"]:
        expect(section in probe.get("sections", []), "no %s section" % section)

    # A capture's (or the compared pair's) three plots, one panel each; a set's one plot of three panels.
    svgs, panels = case["plots"], case.get("panels", case["plots"])
    expect(probe.get("svgs") == svgs, "%s plots, expected %d" % (probe.get("svgs"), svgs))
    expect(probe.get("svg_namespace_ok") is True, "plot not parsed as SVG")
    expect(all(w > 600 and h > 200 for w, h in probe.get("svg_sizes", [])), "plot sizes %s" % probe.get("svg_sizes"))
    expect(probe.get("panels") == panels, "%s panels, expected %d" % (probe.get("panels"), panels))
    expect(probe.get("polylines", 0) > 0 and probe.get("polylines_drawn") == probe.get("polylines"),
           "%s of %s lines drawn" % (probe.get("polylines_drawn"), probe.get("polylines")))
    expect(HOSTILE_LABEL in probe.get("cells", []), "the hostile label is not shown as text in a table")

    runs = case.get("runs", 0)
    if runs:  # a set page: two points per run (average FPS, 1 % low), a curve per run
        expect(probe.get("run_points") == 2 * runs, "%s run points laid out, expected %d" % (probe.get("run_points"), 2 * runs))
        expect(probe.get("run_curves") == runs, "%s run curves, expected %d" % (probe.get("run_curves"), runs))
        expect(probe.get("ci_bands", 0) >= 2, "%s interval bands" % probe.get("ci_bands"))
        if problems:
            raise AssertionError("%s:\n  %s" % (page, "\n  ".join(problems)))
        return

    expect(HOSTILE_LABEL in probe.get("tags", []), "the hostile label is not shown as text in the headline")
    expect(probe.get("metadata_folded") is True, "the metadata is not folded")
    expect(probe.get("metric_rows", 0) > 50 and probe.get("defined_rows") == probe.get("metric_rows"),
           "%s of %s metric rows open a definition" % (probe.get("defined_rows"), probe.get("metric_rows")))

    # The headline shows the JSON's figures, rounded to the digits it prints.
    shown = probe.get("headline_figures", [])
    expect(len(shown) == case["headline_figures"], "%d headline figures, expected %d" % (len(shown), case["headline_figures"]))
    for key, side, text in shown:
        metrics = (report_json[side] if side else report_json)["metrics"]
        decimals = len(text.split(".")[1]) if "." in text else 0
        expected = json_value(metrics, key)
        expect(abs(float(text) - expected) <= 0.5 * 10 ** -decimals + 1e-9,
               "headline %s%s shows %s, the JSON has %s" % (side + ": " if side else "", key, text, expected))

    if case["first_screen"]:
        expect(probe.get("window_width") == 1280, "window %s px wide, expected 1280" % probe.get("window_width"))
        for part in ("headline_bottom", "frame_time_plot_bottom"):
            expect(probe.get(part) is not None and probe.get(part) <= 900,
                   "%s at %s px, below the first 900" % (part, probe.get(part)))
    if problems:
        raise AssertionError("%s:\n  %s" % (page, "\n  ".join(problems)))


# The first and the last line of text of each plot: a plot is whole on its page
# when both are on it.
PLOT_EDGES = [("Frame time over the capture", "time since first frame (s)"),
              ("Frame time histogram", "frame time (ms):"),
              ("Frame time by percentile", "percentile of frames")]
PAPER = {"A4": (595, 842), "letter": (612, 792)}


def check_print(chromium, page, paper, plots):
    with open(page, encoding="utf-8") as f:
        text = f.read()
    sized = "%s.%s.html" % (page, paper)
    with open(sized, "w", encoding="utf-8") as f:
        f.write(text.replace("</head>", "<style>@page { size: %s; }</style>\n</head>" % paper, 1))
    pdf = sized[:-5] + ".pdf"
    profile = tempfile.mkdtemp(prefix="frame_report_chromium_")
    try:
        subprocess.run(chromium_command(chromium, profile, "--no-pdf-header-footer", "--print-to-pdf=" + pdf,
                                        "file://" + os.path.abspath(sized)),
                       capture_output=True, text=True, timeout=180)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    if not os.path.exists(pdf):
        raise AssertionError("%s: Chromium printed no PDF" % sized)
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    size = next(line for line in info.splitlines() if line.startswith("Page size:")).split()
    width, height = round(float(size[2])), round(float(size[4]))
    pages = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True, check=True).stdout.split("\f")
    problems = []
    if (width, height) != PAPER[paper]:
        problems.append("page size %dx%d pt, expected %s %s" % (width, height, paper, PAPER[paper]))
    for first, last in PLOT_EDGES:
        tops = [i for i, p in enumerate(pages) for _ in range(p.count(first))]
        bottoms = [i for i, p in enumerate(pages) for _ in range(p.count(last))]
        if len(tops) != plots // 3 or tops != bottoms:
            problems.append("plot %r starts on pages %s and ends on pages %s" % (first, tops, bottoms))
    if problems:
        raise AssertionError("%s:\n  %s" % (pdf, "\n  ".join(problems)))
    return len([p for p in pages if p.strip()])


def main():
    frame_report, work = sys.argv[1], sys.argv[2]
    chromium = shutil.which(os.environ.get("CHROMIUM", "chromium"))
    if not chromium:
        print("chromium not found: the browser test is skipped (scripts/install-deps.sh installs it)")
        return SKIPPED
    for tool in ("pdftotext", "pdfinfo"):
        if not shutil.which(tool):
            raise AssertionError("%s not found: scripts/install-deps.sh installs poppler-utils" % tool)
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
        {"args": [a], "title": "a & b.csv", "sections": ["capture", "figure-warnings", "plots", "metrics", "metric-group"],
         "plots": 3, "headline_figures": 5, "first_screen": True, "print": True},
        {"args": ["compare", a, b], "title": "a & b.csv vs slow.csv",
         "sections": ["headline", "figure-warnings", "plots", "metrics", "metric-group"],
         "plots": 3, "headline_figures": 10, "first_screen": False, "print": True},
        {"args": [a, b], "title": "a & b.csv, slow.csv", "sections": ["capture", "plots", "metrics"],
         "plots": 6, "headline_figures": 10, "first_screen": False, "print": False},
        {"args": ["runs", a, a2, b], "title": "Set of 3 runs", "sections": ["runs", "plots", "health", "metrics"],
         "plots": 1, "panels": 3, "runs": 3, "print": False},
        {"args": ["compare", a, a2, "--", b, b2], "title": "Set A (2 runs) vs set B (2 runs)",
         "sections": ["runs", "verdicts", "plots", "health"], "plots": 1, "panels": 3, "runs": 4, "print": False},
    ]
    for number, case in enumerate(cases, 1):
        page = os.path.join(work, "page%d.html" % number)
        # Options first: "--" starts a compare's B set.
        made = subprocess.run([frame_report, "--html", page, *case["args"]], capture_output=True, text=True, timeout=120)
        if made.returncode != 0:
            raise AssertionError("frame_report %s failed: %s" % (case["args"], made.stderr))
        report_json = None
        if not case.get("runs"):
            report = subprocess.run([frame_report, "--json", *case["args"]], capture_output=True, text=True, timeout=120)
            report_json = json.loads(report.stdout)
            if isinstance(report_json, list):  # several captures: the headlines follow in their order
                report_json = {"": report_json}
        probe, console = run_chromium(chromium, page)
        if number == 3:  # two headlines, each against its own capture's JSON
            shown = probe["headline_figures"]
            half = len(shown) // 2
            for i, part in enumerate((shown[:half], shown[half:])):
                for figure in part:
                    figure[1] = str(i)
            report_json = {str(i): run for i, run in enumerate(report_json[""])}
        check(page, probe, console, case, report_json)
        printed = ""
        if case["print"]:
            printed = ", printed: " + ", ".join("%s %d pages" % (paper, check_print(chromium, page, paper, case["plots"]))
                                                for paper in PAPER)
        if case.get("runs"):
            print("%s: %d plot(s), %d panels, %d lines drawn, sections %s" %
                  (os.path.basename(page), probe["svgs"], probe["panels"], probe["polylines_drawn"],
                   sorted(set(probe["sections"]))))
        else:
            print("%s: %d plot(s), %d lines drawn, headline ends at %s px, frame-time plot at %s px%s" %
                  (os.path.basename(page), probe["svgs"], probe["polylines_drawn"], round(probe["headline_bottom"]),
                   round(probe["frame_time_plot_bottom"]), printed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
