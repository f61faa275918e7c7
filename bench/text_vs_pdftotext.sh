#!/bin/sh
# usage: bench/text_vs_pdftotext.sh [BUILD_DIR [PAGES]]
#
# Races `velquin txt` against `pdftotext` on the same pages of a generated text document
# (PAGES pages, default 200, and four times as many to show that memory stays flat). Each tool
# runs five times per document, alternating; the best wall time and the largest resident set
# are reported, with pages per second and the ratio velquin / pdftotext in pages per second
# (1.0 or more: velquin is at least as fast).
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
pages=${2:-200}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bin/bench_text_document" "$tmp/doc1.pdf" "$pages"
"$build/bin/bench_text_document" "$tmp/doc4.pdf" $((pages * 4))
python3 - "$build/bin/velquin" "$tmp" "$pages" <<'PY'
import os, sys

sys.path.insert(0, "bench")
from timed_run import timed_run as run

velquin, tmp, pages = sys.argv[1], sys.argv[2], int(sys.argv[3])

print("| document | tool | best time (s) | pages/s | max RSS (MiB) |")
print("|---|---|---|---|---|")
ratios = []
for name, n in (("doc1", pages), ("doc4", pages * 4)):
    pdf = os.path.join(tmp, name + ".pdf")
    tools = {
        "velquin txt": [velquin, "txt", pdf, os.path.join(tmp, "v.txt")],
        "pdftotext": ["pdftotext", "-cropbox", "-enc", "UTF-8", pdf, os.path.join(tmp, "p.txt")],
    }
    best = {t: (1e9, 0.0) for t in tools}
    for _ in range(5):
        for tool, cmd in tools.items():
            t, rss = run(cmd)
            best[tool] = (min(best[tool][0], t), max(best[tool][1], rss))
    for tool in tools:
        t, rss = best[tool]
        print(f"| {n} pages | {tool} | {t:.3f} | {n / t:.0f} | {rss:.1f} |")
    ratios.append((n, best["pdftotext"][0] / best["velquin txt"][0]))
print()
for n, r in ratios:
    print(f"ratio at {n} pages (velquin pages/s over pdftotext pages/s): {r:.2f}")
PY
