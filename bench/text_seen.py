#!/usr/bin/env python3
"""usage: bench/text_seen.py [--build DIR] [--pages N] [--jobs J] [--keep DIR] [--min F] [--pdf-min F] PDF|LIST...

How much of each page's text a reader sees, in the PDF and in what the engine wrote of it. A page
is rendered by Ghostscript three times in grey at 50 dpi: whole, without text (-dFILTERTEXT) and
text alone (-dFILTERIMAGE -dFILTERVECTOR). A pixel of text ink (darker than 160 in the text-alone
rendering) is seen where the whole rendering differs there from the one without text by more than
32 grey levels; the share seen is seen ink over ink ('-' for a page with too little dark text to
measure, such as white text on a photo). Text under a picture, on a black box or under another
frame lowers it; text that is simply missing does not (bench/rtf_layout_vs_libreoffice.py and
bench/words_vs_pdftotext.py count characters and words).

For each PDF (plain or gzip-compressed; a LIST argument is a file of paths, the first column of
each line) pages 1 to N (default 3) are measured in the PDF and in:
  RTF          `velquin rtf`, laid out by LibreOffice (soffice --convert-to pdf); section k of the
               RTF is LibreOffice's page k, and pages without elements write no section, so when
               the RTF has fewer sections than the range, section k is the k-th PDF page that has
               text or pictures (as in rtf_layout_vs_libreoffice.py).
  positioned   `velquin htm` (one file, the pages stacked with a rule after each), printed by
               Chromium on paper of the page's size at 96 dpi without margins, the body held to
               the stacked pages' size (what overflows it is clipped, where Chromium would shrink
               the whole document to fit the paper), so that printed page k is PDF page k; a
               range of pages of different sizes is printed from the per-page files
               (`--per-page`) instead, each on paper of its own page's size.
  flowing      `velquin htm --flow`, each page's file printed by Chromium on paper of its PDF
               page's size without margins; its printed pages are measured together.
Chromium is given `print-color-adjust: exact` so that backgrounds print as a screen shows them.

Prints a table per document (lowest share per output, failures per output) and one row per page.
A failure is a page whose PDF shows at least --pdf-min (0.95) of its text and whose output shows
less than --min (0.90), or has no section, page or file for it. Exit status 1 when there is any.
Documents run in parallel in --jobs processes (default 3); --keep DIR keeps every output.
"""
import argparse
import gzip
import multiprocessing
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rtf_layout_vs_libreoffice import has_images, page_count, page_text, rtf_pages, run  # noqa: E402
from words_vs_pdftotext import sources  # noqa: E402

DPI = 50
INK, DIFFERENCE, LEAST_INK = 160, 32, 40
OUTPUTS = ("RTF", "positioned HTML", "flowing HTML")


PASSES = {"whole": [], "notext": ["-dFILTERTEXT"], "text": ["-dFILTERIMAGE", "-dFILTERVECTOR"]}


def renderings(pdf, folder, first, last, dpi=DPI, passes=PASSES, sized=False):
    """Per page first..last: a grey raster as bytes per pass (by default whole, without text and
    text alone; with sized each as (width, height, bytes)), or None."""
    for tag, options in passes.items():
        subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pgmraw", f"-r{dpi}",
                        f"-dFirstPage={first}", f"-dLastPage={last}", *options,
                        "-o", os.path.join(folder, f"{tag}-%d.pgm"), pdf], capture_output=True)
    out = []
    for i in range(1, last - first + 2):
        pages = [read_pgm(os.path.join(folder, f"{tag}-{i}.pgm"), sized) for tag in passes]
        out.append(None if None in pages or len({len(p[-1] if sized else p) for p in pages}) > 1 else pages)
        for tag in passes:
            try:
                os.remove(os.path.join(folder, f"{tag}-{i}.pgm"))
            except OSError:
                pass
    return out


def read_pgm(path, sized=False):
    """A PGM's pixels, or with sized (width, height, pixels); None when unreadable."""
    try:
        data = open(path, "rb").read()
    except OSError:
        return None
    m = re.match(rb"P5\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not m:
        return None
    return (int(m.group(1)), int(m.group(2)), data[m.end():]) if sized else data[m.end():]


def ink_seen(rendering):
    """(ink, seen) pixel counts of one page's three renderings."""
    if rendering is None:
        return 0, 0
    whole, notext, text = rendering
    ink = seen = 0
    for t, a, b in zip(text, whole, notext):
        if t < INK:
            ink += 1
            if abs(a - b) > DIFFERENCE:
                seen += 1
    return ink, seen


def share(counts):
    ink, seen = counts
    return seen / ink if ink >= LEAST_INK else None


def pdf_shares(pdf, folder, pages):
    """The share seen of each page 1..pages of a PDF."""
    return [share(ink_seen(r)) for r in renderings(pdf, folder, 1, pages)]


def measured_together(pdf, folder):
    """The share seen over all pages of a printed PDF, or None when it has none."""
    n = page_count(pdf) if os.path.exists(pdf) else 0
    if not n:
        return None
    ink = seen = 0
    for r in renderings(pdf, folder, 1, n):
        i, s = ink_seen(r)
        ink, seen = ink + i, seen + s
    return share((ink, seen))


def page_sizes(pdf, pages):
    """Each page's (width, height) in points as shown, its rotation applied."""
    info = run("pdfinfo", "-f", "1", "-l", str(pages), pdf).decode("utf-8", "replace")
    sizes = {int(p): (float(w), float(h)) for p, w, h in re.findall(r"Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+)", info)}
    for p, r in re.findall(r"Page\s+(\d+) rot:\s+(\d+)", info):
        if int(r) % 180 == 90 and int(p) in sizes:
            sizes[int(p)] = sizes[int(p)][::-1]
    return [sizes.get(p, (612.0, 792.0)) for p in range(1, pages + 1)]


PRINT_STYLE = ("<style>@page {{ size: {w}px {h}px; margin: 0 }} {body}"
               "* {{ -webkit-print-color-adjust: exact; print-color-adjust: exact }}</style>")
# Positioned pages hold their divs in a body of the stacked pages' size, since Chromium shrinks a
# page whose content overflows the paper to fit, and printed page k would no longer be page k.
HELD = "body {{ contain: paint; position: relative; width: {w}px; height: {h}px; margin: 0 }} "


def chromium_print(html, width, height, out, profile, held=0):
    """Prints an HTML file on paper of width x height pixels (96 dpi) into the PDF out, its body
    held to width x held pixels when held is given; the copy that carries the page style is
    written beside the file, so that its Images folder resolves."""
    data = open(html, "rb").read()
    body = HELD.format(w=width, h=held) if held else ""
    style = PRINT_STYLE.format(w=width, h=height, body=body).encode()
    data = data.replace(b"<head>", b"<head>" + style, 1) if b"<head>" in data else style + data
    printed = os.path.splitext(html)[0] + ".print.html"
    open(printed, "wb").write(data)
    subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-pdf-header-footer",
                    "--user-data-dir=" + profile, "--print-to-pdf=" + out, "file://" + os.path.abspath(printed)],
                   capture_output=True, timeout=300)
    return os.path.exists(out)


def pixels(points):
    return int(round(points * 96 / 72))


def rtf_layout(pdf, folder, pages, velquin, profile):
    """`velquin rtf` of pages 1..pages laid out by LibreOffice: (the layout's PDF, for each PDF page
    the layout's page of its section, None where the page wrote none, 0 where it is missing, and a
    note); the PDF is None when there is no RTF or layout."""
    rtf = os.path.join(folder, "r.rtf")
    subprocess.run([velquin, "rtf", pdf, rtf, "--pages", f"1-{pages}"], capture_output=True)
    if not os.path.exists(rtf):
        return None, [0] * pages, "no RTF"
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + profile, "--convert-to", "pdf",
                    "--outdir", folder, rtf], capture_output=True, env=dict(os.environ, HOME=profile), timeout=600)
    laid = os.path.join(folder, "r.pdf")
    if not os.path.exists(laid):
        return None, [0] * pages, "no layout"
    sections = len(rtf_pages(open(rtf, "rb").read()))
    lo_pages = page_count(laid)
    out, k = [], 0
    for p in range(1, pages + 1):
        if sections < pages and not page_text(pdf, p).strip() and not has_images(pdf, p):
            out.append(None)
            continue
        k += 1
        out.append(k if k <= lo_pages and k <= sections else 0)
    note = f"{sections} sections, {lo_pages} laid out" if lo_pages != sections else ""
    return laid, out, note


def rtf_shares(pdf, folder, pages, sizes, velquin, profile):
    laid, where, note = rtf_layout(pdf, folder, pages, velquin, profile)
    if laid is None:
        return [0.0] * pages, note
    by_page = pdf_shares(laid, folder, page_count(laid))
    return [None if k is None else by_page[k - 1] if k else 0.0 for k in where], note


RULE = re.compile(rb'top:(\d+)px;left:0px;"><hr')


def positioned_shares(pdf, folder, pages, sizes, velquin, profile):
    sub = os.path.join(folder, "pos")
    os.makedirs(sub, exist_ok=True)
    html = os.path.join(sub, "p.html")
    subprocess.run([velquin, "htm", pdf, html, "--pages", f"1-{pages}"], capture_output=True)
    if not os.path.exists(html):
        return [0.0] * pages, "no HTML"
    tops = [int(t) for t in RULE.findall(open(html, "rb").read())]
    spans = [b - a for a, b in zip([0] + tops, tops)]
    width = max(pixels(w) for w, _ in sizes)
    if len(spans) == pages and max(spans) - min(spans) <= 1:
        printed = os.path.join(sub, "p.pdf")
        if not chromium_print(html, width, spans[0], printed, profile, held=tops[-1]):
            return [0.0] * pages, "not printed"
        got = pdf_shares(printed, sub, pages)
        return [got[p] if p < len(got) else 0.0 for p in range(pages)], ""
    # Pages of different sizes: each page's own file on paper of its size.
    return page_files(pdf, sub, "pp", ["--per-page"], sizes, velquin, profile, held=True), \
        "per-page files (pages differ in size)"


def page_files(pdf, sub, stem, options, sizes, velquin, profile, held=False, measure=None):
    """Writes one HTML file a page (stem0001.html, ...), prints each on paper of its PDF page's size
    (its body held to the page with held) and measures its printed pages together, by default
    their share seen; measure(printed PDF, folder, page) gives another figure, and 0.0 stands for a
    page not printed."""
    pages = len(sizes)
    subprocess.run([velquin, "htm", pdf, os.path.join(sub, stem + ".html"), "--pages", f"1-{pages}", *options],
                   capture_output=True)
    out = []
    for p in range(1, pages + 1):
        html = os.path.join(sub, f"{stem}{p:04d}.html")
        printed = os.path.join(sub, f"{stem}{p:04d}.pdf")
        w, h = sizes[p - 1]
        if not os.path.exists(html) or not chromium_print(html, pixels(w), pixels(h), printed, profile,
                                                          held=pixels(h) if held else 0):
            out.append(0.0)
            continue
        out.append(measure(printed, sub, p) if measure else measured_together(printed, sub))
    return out


def flowing_shares(pdf, folder, pages, sizes, velquin, profile):
    sub = os.path.join(folder, "flow")
    os.makedirs(sub, exist_ok=True)
    return page_files(pdf, sub, "f", ["--flow"], sizes, velquin, profile), ""


def prepared(job):
    """One job's document copied into a folder of its own: (folder, profile, pdf, pdfinfo's fields,
    pages to measure, their sizes, velquin's path); pages is 0 for a file poppler cannot read."""
    index, source, args, work = job
    folder = os.path.join(work, f"d{index:03d}-" + re.sub(r"[^\w.-]", "_", os.path.basename(source))[:40])
    os.makedirs(folder, exist_ok=True)
    profile = os.path.join(work, f"profile-{os.getpid()}")
    pdf = os.path.join(folder, "in.pdf")
    opener = gzip.open if source.endswith(".gz") else open
    with opener(source, "rb") as f, open(pdf, "wb") as g:
        shutil.copyfileobj(f, g)
    info = run("pdfinfo", pdf).decode("utf-8", "replace")
    fields = {k.strip(): v.strip() for k, v in (l.split(":", 1) for l in info.splitlines() if ":" in l)}
    pages = min(args.pages, page_count(pdf))
    sizes = page_sizes(pdf, pages) if pages else []
    velquin = os.path.abspath(os.path.join(args.build, "bin", "velquin"))
    return folder, profile, pdf, fields, pages, sizes, velquin


def measure(job):
    """One document's rows: (page, PDF share, RTF, positioned, flowing) and notes."""
    source = job[1]
    folder, profile, pdf, fields, pages, sizes, velquin = prepared(job)
    producer = fields.get("Producer", "")
    if not pages:
        return source, producer, [], ["not a PDF poppler reads"]
    original = pdf_shares(pdf, folder, pages)
    columns, notes = [], []
    for name, measure_output in (("RTF", rtf_shares), ("positioned", positioned_shares), ("flowing", flowing_shares)):
        try:
            got, note = measure_output(pdf, folder, pages, sizes, velquin, profile)
        except subprocess.TimeoutExpired:
            got, note = [0.0] * pages, "timed out"
        columns.append(got)
        if note:
            notes.append(f"{name}: {note}")
    rows = [(p + 1, original[p] if p < len(original) else None, *(c[p] for c in columns)) for p in range(pages)]
    return source, producer, rows, notes


def failed(pdf, got, args):
    return pdf is not None and pdf >= args.pdf_min and (got is None or got < args.min)


def figure(v):
    return "-" if v is None else f"{v:.2f}"


def page_bench_arguments():
    """The options of the benches that measure each document in a process of its own."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--pages", type=int, default=3)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--keep")
    ap.add_argument("pdfs", nargs="+")
    return ap


def measured_all(args, measure):
    """(the work folder, measure's result for each document named), in --jobs processes."""
    work = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp()
    os.makedirs(work, exist_ok=True)
    jobs = [(i, s, args, work) for i, s in enumerate(sources(args.pdfs))]
    with multiprocessing.Pool(max(1, args.jobs)) as pool:
        return work, pool.map(measure, jobs, chunksize=1)


def main():
    ap = page_bench_arguments()
    ap.add_argument("--min", type=float, default=0.90)
    ap.add_argument("--pdf-min", type=float, default=0.95)
    args = ap.parse_args()
    work, results = measured_all(args, measure)
    print("| document | producer | pages | lowest PDF | lowest RTF | lowest positioned | lowest flowing "
          f"| failures RTF / positioned / flowing | notes |")
    print("|---|---|---|---|---|---|---|---|---|")
    totals = [0, 0, 0]
    measured = 0
    for source, producer, rows, notes in results:
        lows = []
        for c in range(1, 5):
            values = [r[c] for r in rows if r[1] is not None]
            lows.append(min((v if v is not None else 0.0) for v in values) if values else None)
        fails = [sum(failed(r[1], r[c], args) for r in rows) for c in (2, 3, 4)]
        totals = [t + f for t, f in zip(totals, fails)]
        measured += sum(r[1] is not None and r[1] >= args.pdf_min for r in rows)
        print(f"| {os.path.basename(source)} | {producer[:30]} | {len(rows)} | "
              + " | ".join(figure(v) for v in lows) + f" | {' / '.join(map(str, fails))} | {'; '.join(notes)} |")
    print(f"\n{len(results)} documents, {measured} pages whose PDF shows at least {args.pdf_min:.2f}: "
          f"below {args.min:.2f} in RTF {totals[0]}, positioned HTML {totals[1]}, flowing HTML {totals[2]}\n")
    print("| document | page | PDF | RTF | positioned HTML | flowing HTML | failing |")
    print("|---|---|---|---|---|---|---|")
    for source, _, rows, _ in results:
        for r in rows:
            bad = [o for o, v in zip(OUTPUTS, r[2:]) if failed(r[1], v, args)]
            print(f"| {os.path.basename(source)} | {r[0]} | " + " | ".join(figure(v) for v in r[1:]) + f" | {', '.join(bad)} |")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if any(totals) else 0


if __name__ == "__main__":
    sys.exit(main())
