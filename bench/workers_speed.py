"""Whether page workers pay: wall time (best of RUNS) and peak memory of the tool's text and
PNG exports with VELQUIN_WORKERS=1 and more, on the documents given. No number of workers
should be slower than one; a long document of cheap pages (bench/long_document.py) is where
workers cost the most.

usage: bench/workers_speed.py [--build DIR] [--runs N] [--workers 1,2,8] [--png-last N] DOC.pdf...
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import timed_run  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--workers", default="1,2,8")
    parser.add_argument("--png-last", type=int, default=24, help="pages of the PNG export (0: none)")
    parser.add_argument("docs", nargs="+")
    args = parser.parse_args()
    cli = os.path.join(args.build, "bin", "velquin")
    print("| document | export | " + " | ".join(w + " workers" for w in args.workers.split(",")) + " |")
    print("|---|---|" + "---|" * len(args.workers.split(",")))
    with tempfile.TemporaryDirectory() as work:
        for doc in args.docs:
            exports = [("txt", lambda out: [cli, "txt", doc, out + ".txt"])]
            if args.png_last:
                exports.append(("png", lambda out: [cli, "png", doc, out, "--dpi", "100", "--last", str(args.png_last)]))
            for name, command in exports:
                cells = []
                for workers in args.workers.split(","):
                    env = dict(os.environ, VELQUIN_WORKERS=workers)
                    best = None
                    for run in range(args.runs):
                        out = os.path.join(work, "%s-%s-%d" % (name, workers, run))
                        os.makedirs(out, exist_ok=True)
                        result = timed_run(command(out), env)
                        best = result if best is None or result[0] < best[0] else best
                    cells.append("%.2f s, %.0f MiB" % best)
                print("| %s | %s | %s |" % (os.path.basename(doc), name, " | ".join(cells)))


if __name__ == "__main__":
    main()
