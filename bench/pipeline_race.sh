#!/bin/sh
# Races the exports on all cores against the peers on real documents at 150 dpi: velquin with
# the default number of workers and with VELQUIN_WORKERS=1, pdftoppm, mutool draw and mutool
# draw -T 4 (mutool writes no JPEG or TIFF: its PNG of the same pages stands in), and the text
# export against pdftotext on the same PAGES pages and on the whole document (text pages take
# milliseconds, so PAGES of them mostly time the start of a process). Best wall time of RUNS
# alternating runs, pages per second, the ratio to each peer and the largest resident set.
# usage: bench/pipeline_race.sh [BUILD_DIR [PAGES [RUNS]]] DOCUMENT.pdf...
#        (default: build, the first 20 pages, 3 runs)
set -eu
cd "$(dirname "$0")/.."
build=build pages=20 runs=3
case ${1:-} in *.pdf) ;; *) build=${1:-build}; shift ;; esac
case ${1:-} in *.pdf) ;; *) pages=${1:-20}; shift ;; esac
case ${1:-} in *.pdf) ;; *) runs=${1:-3}; shift ;; esac
[ $# -gt 0 ] || { echo "usage: $0 [BUILD_DIR [PAGES [RUNS]]] DOCUMENT.pdf..." >&2; exit 1; }
[ -x "$build/bin/velquin" ] || { echo "build first: scripts/build.sh $build" >&2; exit 1; }
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$build/bin/velquin" "$pages" "$runs" "$@" <<'PY'
import os, shutil, subprocess, sys, tempfile

sys.path.insert(0, "bench")
from timed_run import timed_run

velquin, pages, runs, docs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
work = tempfile.mkdtemp()
single = dict(os.environ, VELQUIN_WORKERS="1")


def run(cmd, env=None):
    out = os.path.join(work, "out")
    shutil.rmtree(out, ignore_errors=True)
    os.mkdir(out)
    cmd = [c.replace("OUT", out) for c in cmd]
    if env is None:
        return timed_run(cmd)
    saved = dict(os.environ)
    os.environ.clear()
    os.environ.update(env)
    try:
        return timed_run(cmd)
    finally:
        os.environ.clear()
        os.environ.update(saved)


def race(contenders):
    """Best time and largest RSS of each contender over alternating runs."""
    best = {name: (1e9, 0.0) for name, _, _ in contenders}
    for _ in range(runs):
        for name, cmd, env in contenders:
            t, m = run(cmd, env)
            bt, bm = best[name]
            best[name] = (min(bt, t), max(bm, m))
    return best


def mutool(pdf, threads):
    extra = ["-T", str(threads)] if threads > 1 else []
    return ["mutool", "draw", "-q"] + extra + ["-r", "150", "-o", "OUT/p%d.png", pdf, "1-%d" % pages]


print("| document | export | tool | best s | pages/s | velquin speed-up | peak MiB |")
print("|---|---|---|---|---|---|---|")
for pdf in docs:
    name = os.path.basename(pdf)
    images = {
        "png": (["png"], ["pdftoppm", "-r", "150", "-cropbox", "-png", "-l", str(pages), pdf, "OUT/p"]),
        "jpg": (["jpg", "--quality", "75"], ["pdftoppm", "-r", "150", "-cropbox", "-jpeg", "-jpegopt", "quality=75", "-l", str(pages), pdf, "OUT/p"]),
        "tif": (["tif", "--compression", "5"], ["pdftoppm", "-r", "150", "-cropbox", "-tiff", "-tiffcompression", "lzw", "-l", str(pages), pdf, "OUT/p"]),
    }
    for fmt, (args, peer) in images.items():
        ours = [velquin, args[0], pdf, "OUT", "--dpi", "150", "--last", str(pages)] + args[1:]
        contenders = [("velquin", ours, None), ("velquin 1 worker", ours, single), ("pdftoppm", peer, None),
                      ("mutool draw", mutool(pdf, 1), None), ("mutool draw -T 4", mutool(pdf, 4), None)]
        best = race(contenders)
        ours_t = best["velquin"][0]
        for tool, (t, m) in best.items():
            ratio = "" if tool == "velquin" else "%.2f" % (t / ours_t)
            print("| %s | %s | %s | %.2f | %.1f | %s | %.0f |" % (name, fmt, tool, t, pages / t, ratio, m))
    total = int(subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout.split("Pages:")[1].split()[0])
    for label, text_pages in (("txt", min(pages, total)), ("txt, all %d pages" % total, total)):
        contenders = [("velquin", [velquin, "txt", pdf, "OUT/t.txt", "--pages", "1-%d" % text_pages], None),
                      ("velquin 1 worker", [velquin, "txt", pdf, "OUT/t.txt", "--pages", "1-%d" % text_pages], single),
                      ("pdftotext", ["pdftotext", "-l", str(text_pages), pdf, "OUT/t.txt"], None)]
        best = race(contenders)
        ours_t = best["velquin"][0]
        for tool, (t, m) in best.items():
            ratio = "" if tool == "velquin" else "%.2f" % (t / ours_t)
            print("| %s | %s | %s | %.2f | %.1f | %s | %.0f |" % (name, label, tool, t, text_pages / t, ratio, m))
shutil.rmtree(work)
PY
