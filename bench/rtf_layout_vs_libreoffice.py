#!/usr/bin/env python3
"""usage: bench/rtf_layout_vs_libreoffice.py [--build DIR] [--pages N] [--keep DIR] [--min F] PDF|LIST...

Whether LibreOffice lays every page of our RTF out on its own page. For each PDF (plain or
gzip-compressed; a LIST, a .txt file, names PDFs in its first column) the first N pages
(default 3) are converted with `velquin rtf`; all RTFs are laid out by one
`soffice --headless --convert-to pdf`. Then, for each PDF page with text, the
share of its non-space characters (pdftotext of that page, NFKC) found on the same page of
LibreOffice's layout; with --detail also the share found in that page's own section of the RTF,
the ceiling of the layout's figure. Pages without elements write nothing in the RTF: when the RTF
has fewer pages than the PDF's range, RTF page k is the k-th PDF page that has text or pictures.

Pictures: every shape of the RTF is looked up in pdftoppm's rendering of LibreOffice's page (72
dpi, since the RTF page is 4/3 of the PDF page) against pdftoppm's rendering of the PDF page (96
dpi): in place when, sampled over its rectangle, LibreOffice's page has ink at 60 per cent or more
of the places where the PDF's has (pictures with too little ink are not counted).

Prints one row per document (pages, LibreOffice's page count, lowest share, pages below F (default
0.90), pictures in place / counted) and the totals; --keep DIR keeps the RTFs and layouts.
Exit status 1 when a page is below F or a page count differs.
"""
import argparse
import collections
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from words_vs_pdftotext import rtf_text, sources  # noqa: E402


def run(*args):
    return subprocess.run(args, capture_output=True).stdout


def page_count(pdf):
    m = re.search(rb"^Pages:\s+(\d+)", run("pdfinfo", pdf), re.M)
    return int(m.group(1)) if m else 0


def characters(text):
    text = unicodedata.normalize("NFKC", text)
    return collections.Counter(c for c in text if not c.isspace())


def page_text(pdf, page):
    return run("pdftotext", "-f", str(page), "-l", str(page), pdf, "-").decode("utf-8", "replace")


def share(want, got):
    total = sum(want.values())
    return sum((want & got).values()) / total if total else 1.0


def has_images(pdf, page):
    rows = run("pdfimages", "-list", "-f", str(page), "-l", str(page), pdf).splitlines()
    return len(rows) > 2


SHAPE = re.compile(rb"\\shpleft(-?\d+)\\shptop(-?\d+)\\shpright(-?\d+)\\shpbottom(-?\d+)")


def rtf_pages(data):
    """The sections of the RTF: its text and its shapes' rectangles in pixels of the 96-dpi page."""
    body = data.split(b"\\viewkind1", 1)[-1]
    out = []
    for section in body.split(b"\n\\sect"):
        shapes = [tuple(int(v) // 20 for v in m.groups()) for m in SHAPE.finditer(section)]
        out.append((rtf_text(section), shapes))
    return out


def raster(pdf, page, dpi, base):
    subprocess.run(["pdftoppm", "-r", str(dpi), "-f", str(page), "-l", str(page), "-singlefile", pdf, base],
                   capture_output=True)
    try:
        data = open(base + ".ppm", "rb").read()
    except OSError:
        return None
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not m:
        return None
    return int(m.group(1)), int(m.group(2)), data[m.end():]


def grey(r, x, y):
    w, _, px = r
    i = (y * w + x) * 3
    return (px[i] + px[i + 1] + px[i + 2]) // 3


def picture_in_place(original, laid_out, rect):
    """None when the picture shows too little ink to be found, else whether LibreOffice shows ink
    where the PDF's rendering has it (its transparency aside: a picture whose mask is lost is
    still in place)."""
    x0, y0, x1, y1 = rect
    w = min(original[0], laid_out[0])
    h = min(original[1], laid_out[1])
    x0, y0, x1, y1 = max(0, x0 + 1), max(0, y0 + 1), min(w - 1, x1 - 1), min(h - 1, y1 - 1)
    if x1 - x0 < 4 or y1 - y0 < 4:
        return None
    step = max(1, min(x1 - x0, y1 - y0) // 24)
    ink = found = 0
    for y in range(y0, y1, step):
        for x in range(x0, x1, step):
            if grey(original, x, y) < 200:
                ink += 1
                found += grey(laid_out, x, y) < 200
    if ink < 10:
        return None
    return found >= 0.6 * ink


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--pages", type=int, default=3)
    ap.add_argument("--keep")
    ap.add_argument("--min", type=float, default=0.90)
    ap.add_argument("--detail", action="store_true", help="print every page's figures")
    ap.add_argument("pdfs", nargs="+")
    args = ap.parse_args()
    velquin = os.path.join(args.build, "bin", "velquin")
    work = args.keep or tempfile.mkdtemp()
    os.makedirs(os.path.join(work, "lo"), exist_ok=True)
    docs = []
    for i, source in enumerate(sources(args.pdfs)):
        stem = f"d{i:03d}"
        pdf = os.path.join(work, stem + ".pdf")
        opener = gzip.open if source.endswith(".gz") else open
        with opener(source, "rb") as f, open(pdf, "wb") as g:
            shutil.copyfileobj(f, g)
        rtf = os.path.join(work, stem + ".rtf")
        subprocess.run([velquin, "rtf", pdf, rtf, "--pages", f"1-{args.pages}"], capture_output=True)
        docs.append((source, pdf, rtf, os.path.join(work, "lo", stem + ".pdf")))
    rtfs = [d[2] for d in docs if os.path.exists(d[2])]
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + os.path.join(work, "lo-profile"),
                    "--convert-to", "pdf", "--outdir", os.path.join(work, "lo"), *rtfs],
                   capture_output=True, env=dict(os.environ, HOME=work))
    print(f"| document | producer | RTF pages | LibreOffice pages | lowest share | pages < {args.min:.2f} | pictures in place |")
    print("|---|---|---|---|---|---|---|")
    totals = collections.Counter()
    failed = False
    for source, pdf, rtf, laid in docs:
        name = os.path.basename(source)
        info = run("pdfinfo", pdf).decode("utf-8", "replace")
        producer = next((l.split(":", 1)[1].strip() for l in info.splitlines() if l.startswith("Producer:")), "")
        if not os.path.exists(rtf) or not os.path.exists(laid):
            print(f"| {name} | {producer[:30]} | no {'RTF' if not os.path.exists(rtf) else 'layout'} | | | | |")
            failed = True
            continue
        sections = rtf_pages(open(rtf, "rb").read())
        lo_pages = page_count(laid)
        pdf_pages = min(args.pages, page_count(pdf))
        k = 0
        lowest, below, placed, counted = 1.0, 0, 0, 0
        for p in range(1, pdf_pages + 1):
            want = characters(page_text(pdf, p))
            if len(sections) < pdf_pages and not want and not has_images(pdf, p):
                continue
            k += 1
            if k > len(sections):
                break
            text, shapes = sections[k - 1]
            got = characters(page_text(laid, k)) if k <= lo_pages else collections.Counter()
            s, ceiling = share(want, got), share(want, characters(text))
            if want:
                totals["pages"] += 1
                lowest = min(lowest, s)
                if s < args.min:
                    below += 1
            original = raster(pdf, p, 96, os.path.join(work, "o")) if shapes else None
            laid_out = raster(laid, k, 72, os.path.join(work, "l")) if shapes and k <= lo_pages else None
            here = 0
            for rect in shapes:
                verdict = picture_in_place(original, laid_out, rect) if original and laid_out else False
                if verdict is not None:
                    counted += 1
                    here += 1 if verdict else 0
            placed += here
            if args.detail:
                print(f"  {name} page {p} -> {k}: share {s:.2f} (RTF {ceiling:.2f}), {len(want)} kinds, "
                      f"pictures {here}/{len(shapes)}", file=sys.stderr)
        totals["below"] += below
        totals["docs"] += 1
        totals["placed"] += placed
        totals["counted"] += counted
        if below:
            totals["docs below"] += 1
        if lo_pages != len(sections):
            totals["count differs"] += 1
        failed = failed or below > 0 or lo_pages != len(sections)
        print(f"| {name} | {producer[:30]} | {len(sections)} | {lo_pages} | {lowest:.2f} | {below} | {placed}/{counted} |")
    print(f"\n{totals['docs']} documents, {totals['pages']} pages with text: {totals['below']} below {args.min:.2f} "
          f"in {totals['docs below']} documents; page count differs in {totals['count differs']}; "
          f"pictures in place {totals['placed']}/{totals['counted']}")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
