#!/usr/bin/env python3
"""usage: bench/words_vs_pdftotext.py [--build DIR] [--pages N] [--libreoffice] [--min F] PDF|LIST...

How well the words of the HTML and RTF exports agree with pdftotext's on real documents.
For each PDF (plain or gzip-compressed; a LIST, a .txt file, names PDFs in its first column)
the first N pages (default 3) are converted with `velquin htm` (positioned, one file),
`velquin htm --flow` and `velquin rtf`; the words of each output are compared with
pdftotext's words of the same pages as multisets of words (F1 of precision and recall). The RTF's words are read from its text escapes; with
--libreoffice they are also read from the RTF as LibreOffice lays it out (converted to PDF
and read back with pdftotext, since LibreOffice's plain-text export leaves frames out).

Prints one table row per document and the lowest figure per column; with --min F the exit
status is 1 when a figure of the HTML or RTF-text columns is below F.
"""
import argparse
import collections
import glob
import gzip
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile


LETTERS_ONLY = False


def sources(arguments):
    """The PDFs named: a .txt argument is a list of them, the first tab-separated column of each
    line (bench/corpus.sh writes one)."""
    out = []
    for a in arguments:
        if a.endswith(".txt"):
            out += [l.split("\t")[0].strip() for l in open(a) if l.strip()]
        else:
            out.append(a)
    return out


def words(text):
    """The blank-separated words; with --letters only those that hold a letter or a digit."""
    found = text.split()
    return [w for w in found if any(c.isalnum() for c in w)] if LETTERS_ONLY else found


def f1(ours, theirs):
    a, b = collections.Counter(ours), collections.Counter(theirs)
    common = sum((a & b).values())
    if not a and not b:
        return 1.0
    if not common:
        return 0.0
    p, r = common / sum(a.values()), common / sum(b.values())
    return 2 * p * r / (p + r)


def pdftotext_words(pdf, pages):
    out = subprocess.run(["pdftotext", "-f", "1", "-l", str(pages), pdf, "-"], capture_output=True)
    return words(out.stdout.decode("utf-8", "replace"))


DIV_TEXT = re.compile(r"<font [^>]*>(.*?)</font>")
PARAGRAPH = re.compile(r"^<p>(.*)</p>\r?$", re.M)


def positioned_words(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return words(" ".join(html.unescape(t) for t in DIV_TEXT.findall(f.read())))


def flowing_words(folder, stem):
    out = []
    for page in sorted(glob.glob(os.path.join(folder, stem + "[0-9]*.html"))):
        with open(page, encoding="utf-8", errors="replace") as f:
            out += words(" ".join(html.unescape(t) for t in PARAGRAPH.findall(f.read())))
    return out


RTF_TOKEN = re.compile(rb"\\([a-z]+)(-?\d+)? ?|\\'([0-9a-f]{2})|\\(.)|([{}])|([^\\{}\r\n]+)|[\r\n]+", re.S)
SKIPPED = {b"fonttbl", b"colortbl", b"stylesheet", b"info", b"pict", b"sp", b"*", b"fldinst"}
BREAKS = {b"par", b"line", b"tab", b"sect", b"page", b"cell", b"row"}


def rtf_text(data):
    """The text of an RTF document: \\u escapes (surrogate pairs joined), literal text, and a
    blank for each paragraph or line break; destinations that hold no text are skipped."""
    out, units = [], []
    skip_count = 1  # \ucN: characters after each \u escape that stand in for it
    depth, skip_from = 0, None
    fresh = False  # at the first token of a group

    def flush():
        if units:
            out.append(b"".join(u.to_bytes(2, "little") for u in units).decode("utf-16-le", "replace"))
            units.clear()

    pending_skip = 0
    for m in RTF_TOKEN.finditer(data):
        word, arg, hexbyte, symbol, brace, literal = m.groups()
        if brace == b"{":
            depth += 1
            fresh = True
            continue
        if brace == b"}":
            if skip_from is not None and depth == skip_from:
                skip_from = None
            depth -= 1
            fresh = False
            continue
        first, fresh = fresh, False
        if skip_from is not None:
            continue
        if (word in SKIPPED or symbol == b"*") and first:
            skip_from = depth
            continue
        if word == b"uc":
            skip_count = int(arg or 0)
            continue
        if word == b"u":
            units.append(int(arg) & 0xFFFF)
            pending_skip = skip_count
            continue
        if pending_skip and literal:
            literal, pending_skip = literal[pending_skip:], max(0, pending_skip - len(literal))
            if not literal:
                continue
        pending_skip = 0
        if word in BREAKS:
            flush()
            out.append(" ")
        elif hexbyte:
            flush()
            out.append(bytes([int(hexbyte, 16)]).decode("latin-1"))
        elif symbol in (b"{", b"}", b"\\"):
            flush()
            out.append(symbol.decode())
        elif literal:
            flush()
            out.append(literal.decode("latin-1"))
    flush()
    return "".join(out)


def libreoffice_words(rtf, work):
    profile = os.path.join(work, "lo-profile")
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + profile, "--convert-to", "pdf",
                    "--outdir", os.path.join(work, "lo"), rtf], capture_output=True, env=dict(os.environ, HOME=work))
    pdf = os.path.join(work, "lo", os.path.splitext(os.path.basename(rtf))[0] + ".pdf")
    if not os.path.exists(pdf):
        return None
    return pdftotext_words(pdf, 10000)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--pages", type=int, default=3)
    ap.add_argument("--libreoffice", action="store_true")
    ap.add_argument("--min", type=float)
    ap.add_argument("--letters", action="store_true",
                    help="count only words that hold a letter or a digit (leader dots and lone marks fall out)")
    ap.add_argument("--show", type=int, default=0, help="print the N commonest words each output has too many or too few")
    ap.add_argument("pdfs", nargs="+")
    args = ap.parse_args()
    global LETTERS_ONLY
    LETTERS_ONLY = args.letters
    velquin = os.path.join(args.build, "bin", "velquin")
    columns = ["positioned HTML", "flowing HTML", "RTF text"] + (["RTF in LibreOffice"] if args.libreoffice else [])
    print("| document | producer | pdftotext words | " + " | ".join(columns) + " |")
    print("|---|---|---|" + "---|" * len(columns))
    lowest = {c: 1.0 for c in columns}
    work = tempfile.mkdtemp()
    try:
        for source in sources(args.pdfs):
            pdf = os.path.join(work, "in.pdf")
            opener = gzip.open if source.endswith(".gz") else open
            with opener(source, "rb") as f, open(pdf, "wb") as g:
                shutil.copyfileobj(f, g)
            info = subprocess.run(["pdfinfo", pdf], capture_output=True).stdout.decode("utf-8", "replace")
            producer = next((l.split(":", 1)[1].strip() for l in info.splitlines() if l.startswith("Producer:")), "")
            pages = f"1-{args.pages}"
            theirs = pdftotext_words(pdf, args.pages)
            out = os.path.join(work, "out")
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            run = lambda *a: subprocess.run([velquin, *a], capture_output=True)
            run("htm", pdf, os.path.join(out, "p.html"), "--pages", pages)
            run("htm", pdf, os.path.join(out, "f.html"), "--pages", pages, "--flow")
            rtf = os.path.join(out, "r.rtf")
            run("rtf", pdf, rtf, "--pages", pages)
            figures = [f1(positioned_words(os.path.join(out, "p.html")), theirs),
                       f1(flowing_words(out, "f"), theirs),
                       f1(words(rtf_text(open(rtf, "rb").read())) if os.path.exists(rtf) else [], theirs)]
            if args.libreoffice:
                lo = libreoffice_words(rtf, work) if os.path.exists(rtf) else None
                figures.append(f1(lo, theirs) if lo is not None else 0.0)
            if args.show:
                outputs = [positioned_words(os.path.join(out, "p.html")), flowing_words(out, "f"),
                           words(rtf_text(open(rtf, "rb").read())) if os.path.exists(rtf) else []]
                for c, ours in zip(columns, outputs):
                    a, b = collections.Counter(ours), collections.Counter(theirs)
                    print(f"  {os.path.basename(source)}, {c}: extra {(a - b).most_common(args.show)}", file=sys.stderr)
                    print(f"  {os.path.basename(source)}, {c}: missing {(b - a).most_common(args.show)}", file=sys.stderr)
            for c, v in zip(columns, figures):
                lowest[c] = min(lowest[c], v)
            name = os.path.basename(source)
            print(f"| {name} | {producer[:40]} | {len(theirs)} | " + " | ".join(f"{v:.3f}" for v in figures) + " |")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("| lowest | | | " + " | ".join(f"{lowest[c]:.3f}" for c in columns) + " |")
    if args.min is not None and any(lowest[c] < args.min for c in columns[:3]):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
