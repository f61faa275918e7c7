#!/bin/sh
# usage: bench/outline_vs_pdftohtml.sh [BUILD_DIR [ITEMS]]
#
# Races `velquin outline` against `pdftohtml -xml` (which also reads every outline item and its
# page) on generated documents of ITEMS outline items (default 40000) and five times as many.
# Each tool runs three times per document, alternating; the best wall time is reported, and how
# much longer the larger document takes: about 5 when the cost grows with the items, 25 when it
# grows with their square.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
items=${2:-40000}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bin/bench_outline_document" "$tmp/small.pdf" "$items"
"$build/bin/bench_outline_document" "$tmp/large.pdf" $((items * 5))
python3 - "$build/bin/velquin" "$tmp" "$items" <<'PY'
import os, sys

sys.path.insert(0, "bench")
from timed_run import timed_run as run

velquin, tmp, items = sys.argv[1], sys.argv[2], int(sys.argv[3])

print("| document | tool | best time (s) | max RSS (MiB) |")
print("|---|---|---|---|")
best = {}
for name, n in (("small", items), ("large", items * 5)):
    pdf = os.path.join(tmp, name + ".pdf")
    tools = {
        "velquin outline": [velquin, "outline", pdf],
        "pdftohtml -xml": ["pdftohtml", "-xml", "-i", "-q", "-f", "1", "-l", "1", pdf, os.path.join(tmp, name)],
    }
    for _ in range(3):
        for tool, cmd in tools.items():
            t, rss = run(cmd)
            old = best.get((tool, n), (1e9, 0.0))
            best[(tool, n)] = (min(old[0], t), max(old[1], rss))
    for tool in tools:
        t, rss = best[(tool, n)]
        print(f"| {n} items | {tool} | {t:.3f} | {rss:.1f} |")
print()
for tool in ("velquin outline", "pdftohtml -xml"):
    growth = best[(tool, items * 5)][0] / best[(tool, items)][0]
    print(f"{tool}: five times the items take {growth:.1f} times as long")
PY
