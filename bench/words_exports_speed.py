#!/usr/bin/env python3
"""usage: bench/words_exports_speed.py [--build DIR] [--against DIR] [--pages LIST] [--runs N] PDF...

Wall time of the HTML exports (positioned, flowing) and the RTF export of `velquin` on the same
pages of real documents (plain or gzip-compressed PDFs): the best of N runs (default 5) for
each export and document, every run into a fresh folder. With --against, the velquin of a
second build (an earlier commit, say) runs alternately with the first, and the table gives the
ratio of the two times (1.0 or less: the build under test is at least as fast). Each build's
velquin runs with its own lib/ first on the library path, so a build folder that holds only
bin/velquin and lib/libvelquin.so* (copied aside from an earlier build) will do.
"""
import argparse
import gzip
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import timed_run  # noqa: E402

EXPORTS = {
    "htm": lambda pdf, out, pages: ["htm", pdf, os.path.join(out, "p.html"), "--pages", pages],
    "htm --flow": lambda pdf, out, pages: ["htm", pdf, os.path.join(out, "f.html"), "--pages", pages, "--flow"],
    "rtf": lambda pdf, out, pages: ["rtf", pdf, os.path.join(out, "r.rtf"), "--pages", pages],
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--against")
    ap.add_argument("--pages", default="1-20")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("pdfs", nargs="+")
    args = ap.parse_args()
    builds = {"this": args.build}
    if args.against:
        builds["against"] = args.against
    envs = {b: dict(os.environ, LD_LIBRARY_PATH=os.path.abspath(os.path.join(d, "lib"))) for b, d in builds.items()}
    work = tempfile.mkdtemp()
    totals = {b: {e: 0.0 for e in EXPORTS} for b in builds}
    print("| document | export | " + " | ".join(f"{b} (s)" for b in builds) + (" | ratio |" if args.against else ""))
    print("|---|---|" + "---|" * len(builds) + ("---|" if args.against else ""))
    try:
        for source in args.pdfs:
            pdf = os.path.join(work, os.path.basename(source).removesuffix(".gz"))
            opener = gzip.open if source.endswith(".gz") else open
            with opener(source, "rb") as f, open(pdf, "wb") as g:
                shutil.copyfileobj(f, g)
            out = os.path.join(work, "out")
            for export, make in EXPORTS.items():
                best = {b: 1e9 for b in builds}
                for _ in range(args.runs):
                    for b, folder in builds.items():
                        shutil.rmtree(out, ignore_errors=True)
                        os.makedirs(out)
                        velquin = os.path.join(folder, "bin", "velquin")
                        best[b] = min(best[b], timed_run([velquin, *make(pdf, out, args.pages)], envs[b])[0])
                for b in builds:
                    totals[b][export] += best[b]
                row = f"| {os.path.basename(pdf)} | {export} | " + " | ".join(f"{best[b]:.3f}" for b in builds)
                print(row + (f" | {best['this'] / best['against']:.2f} |" if args.against else " |"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for export in EXPORTS:
        row = f"| all | {export} | " + " | ".join(f"{totals[b][export]:.3f}" for b in builds)
        print(row + (f" | {totals['this'][export] / totals['against'][export]:.2f} |" if args.against else " |"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
