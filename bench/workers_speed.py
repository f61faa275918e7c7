"""Whether page workers pay: wall time, processor time (user + system) and peak memory of the
tool's text and PNG exports with VELQUIN_WORKERS=1 and more, on the documents given. No number
of workers should be slower than one; a long document of cheap pages (bench/long_document.py)
is where workers cost the most.

The runs of each export alternate between the numbers of workers, so that a change in the
machine's load falls on all of them alike; each cell gives the median wall time of RUNS runs
with its spread (fastest to slowest), the median processor time and the largest peak memory,
and the last column the median wall time of the most workers over that of one. The load
average before and after is printed: on a busy machine the wall times spread, while the
processor time shows what the workers add.

usage: bench/workers_speed.py [--build DIR] [--runs N] [--workers 1,2,8] [--png-last N] DOC.pdf...
"""
import argparse
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import timed_usage  # noqa: E402


def exports(cli, doc, png_last):
    yield "txt", lambda out: [cli, "txt", doc, out + ".txt"]
    if png_last:
        yield "png", lambda out: [cli, "png", doc, out, "--dpi", "100", "--last", str(png_last)]


def cell(runs):
    walls = sorted(r[0] for r in runs)
    cpu = statistics.median(r[1].ru_utime + r[1].ru_stime for r in runs)
    rss = max(r[1].ru_maxrss for r in runs) / 1024.0
    return "%.2f s (%.2f-%.2f), cpu %.2f s, %.0f MiB" % (statistics.median(walls), walls[0], walls[-1], cpu, rss)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--workers", default="1,2,8")
    parser.add_argument("--png-last", type=int, default=24, help="pages of the PNG export (0: none)")
    parser.add_argument("docs", nargs="+")
    args = parser.parse_args()
    cli = os.path.join(args.build, "bin", "velquin")
    workers = args.workers.split(",")
    print("load average %.1f" % os.getloadavg()[0])
    print("| document | export | " + " | ".join(w + " workers" for w in workers) + " | ratio |")
    print("|---|---|" + "---|" * (len(workers) + 1))
    with tempfile.TemporaryDirectory() as work:
        for doc in args.docs:
            for name, command in exports(cli, doc, args.png_last):
                runs = {w: [] for w in workers}
                for run in range(args.runs):
                    for w in workers:
                        out = os.path.join(work, "%s-%s-%d" % (name, w, run))
                        os.makedirs(out, exist_ok=True)
                        runs[w].append(timed_usage(command(out), dict(os.environ, VELQUIN_WORKERS=w)))
                ratio = statistics.median(r[0] for r in runs[workers[-1]]) / statistics.median(r[0] for r in runs[workers[0]])
                cells = " | ".join(cell(runs[w]) for w in workers)
                print("| %s | %s | %s | %.2f |" % (os.path.basename(doc), name, cells, ratio), flush=True)
    print("load average %.1f" % os.getloadavg()[0])


if __name__ == "__main__":
    main()
