#!/usr/bin/env python3
"""usage: bench/outline_vs_pdftohtml.py [BUILD_DIR [ITEMS]]

Races `velquin outline` against `pdftohtml -xml` (which also reads every outline item and its
page) on generated documents of ITEMS outline items (default 40000) and five times as many.
Each tool runs three times per document, alternating; the best wall time is reported, and how
much longer the larger document takes: about 5 when the cost grows with the items, 25 when it
grows with their square.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import timed_run as run  # noqa: E402


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    items = int(sys.argv[2]) if len(sys.argv) > 2 else 40000
    velquin = os.path.join(build, "bin", "velquin")
    sizes = {"small": items, "large": items * 5}
    best = {}
    with tempfile.TemporaryDirectory() as tmp:
        print("| document | tool | best time (s) | max RSS (MiB) |")
        print("|---|---|---|---|")
        for name, n in sizes.items():
            pdf = os.path.join(tmp, name + ".pdf")
            run([os.path.join(build, "bin", "bench_outline_document"), pdf, str(n)])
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
        growth = best[(tool, sizes["large"])][0] / best[(tool, sizes["small"])][0]
        print(f"{tool}: five times the items take {growth:.1f} times as long")


if __name__ == "__main__":
    main()
