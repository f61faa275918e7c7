#!/bin/sh
# usage: bench/html_vs_pdftohtml.sh [BUILD_DIR [PAGES]]
#
# Races `velquin htm` (positioned, one file; and --flow) against `pdftohtml -noframes` on the
# same pages of two documents: the generated text document of the text bench (PAGES pages,
# default 200) and samples/sample.pdf repeated to 120 pages (text, a JPEG photo and a raw grey
# image on every fourth page, a rotated page). Each tool runs five times per document,
# alternating, into a fresh folder each time; the best wall time is reported with pages per
# second and the ratio velquin / pdftohtml in pages per second (1.0 or more: velquin is at
# least as fast).
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
pages=${2:-200}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bin/bench_text_document" "$tmp/text.pdf" "$pages"
set --
for i in $(seq 30); do set -- "$@" samples/sample.pdf; done
qpdf --empty --pages "$@" -- "$tmp/images.pdf"
python3 - "$build/bin/velquin" "$tmp" "$pages" <<'PY'
import os, shutil, sys

sys.path.insert(0, "bench")
from timed_run import timed_run

velquin, tmp, pages = sys.argv[1], sys.argv[2], int(sys.argv[3])

def run(cmd, folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return timed_run(cmd)

print("| document | tool | best time (s) | pages/s | max RSS (MiB) |")
print("|---|---|---|---|---|")
ratios = []
for name, n in (("text", pages), ("images", 120)):
    pdf = os.path.join(tmp, name + ".pdf")
    out = os.path.join(tmp, "out")
    tools = {
        "velquin htm": [velquin, "htm", pdf, os.path.join(out, "v.html")],
        "velquin htm --flow": [velquin, "htm", pdf, os.path.join(out, "f.html"), "--flow"],
        "pdftohtml -noframes": ["pdftohtml", "-q", "-noframes", pdf, os.path.join(out, "p.html")],
    }
    best = {t: (1e9, 0.0) for t in tools}
    for _ in range(5):
        for tool, cmd in tools.items():
            t, rss = run(cmd, out)
            best[tool] = (min(best[tool][0], t), max(best[tool][1], rss))
    for tool in tools:
        t, rss = best[tool]
        print(f"| {n} pages, {name} | {tool} | {t:.3f} | {n / t:.0f} | {rss:.1f} |")
    for tool in ("velquin htm", "velquin htm --flow"):
        ratios.append((name, tool, best["pdftohtml -noframes"][0] / best[tool][0]))
print()
for name, tool, r in ratios:
    print(f"ratio on the {name} document, {tool} over pdftohtml -noframes (pages/s): {r:.2f}")
PY
