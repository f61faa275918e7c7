#!/usr/bin/env python3
"""usage: bench/words_hidden.py [--build DIR] [--pages N] [--jobs J] [--keep DIR] [--detail] PDF|LIST...

Which words a reader sees, in the PDF and in what the engine wrote of it. For each word that
`pdftotext -bbox` finds on a page, the page is rendered by Ghostscript at 72 dpi in grey twice,
whole and without text (-dFILTERTEXT); the word is seen where the two renderings differ inside its
box by 48 grey levels or more over at least 2% of the box. This is done for the PDF's pages 1 to N
(default 3; a LIST argument is a file of paths, the first column of each line) and for:
  RTF          `velquin rtf` as LibreOffice lays it out (soffice --convert-to pdf), section k on
               LibreOffice's page k (as bench/text_seen.py maps them).
  positioned   each page's file of `velquin htm --per-page`, printed by Chromium on paper of its
               PDF page's size, as a reader prints it: what overflows the paper makes Chromium
               shrink the print.
  flowing      each page's file of `velquin htm --flow`, printed the same way.
(Chromium prints with print-color-adjust: exact; a file's printed pages are measured together.)

Per page and output:
  hidden   words (holding a letter or a digit) the PDF shows that the output writes on that page
           but a reader cannot see there (counted as multisets of words: a word the PDF shows twice
           and the output writes twice but shows once is hidden once);
  extra    characters the output shows that the PDF does not write on that page (pdftotext of the
           page, as multisets of characters, accents apart); of them, "outside" those that the PDF writes only
           outside the page's box (found by pdftotext of a copy whose boxes are widened).

Prints a table per document, one row per page, and with --detail the hidden words and the extra
characters of every page. Exit status 1 when a page has 2 or more hidden words in the RTF or the
positioned HTML, or a document shows text from outside its pages in any output.
"""
import collections
import html
import os
import re
import shutil
import subprocess
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rtf_layout_vs_libreoffice import page_count, run  # noqa: E402
from text_seen import measured_all, page_bench_arguments, page_files, prepared, renderings, rtf_layout  # noqa: E402

DPI = 72
DIFFERENCE, LEAST_SHARE = 48, 0.02
TWO_PASSES = {"whole": [], "notext": ["-dFILTERTEXT"]}
OUTPUTS = ("RTF", "positioned", "flowing")
FAILING = ("RTF", "positioned")  # the outputs whose pages may not hide 2 words
WIDENED = 14400  # points added on each side of a page's boxes to find the text outside them

PAGE = re.compile(r'<page width="([\d.]+)" height="([\d.]+)">')
WORD = re.compile(r'<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">(.*?)</word>')


def boxed_words(pdf, first, last):
    """Per page first..last: (width, height, [(word, (x0, y0, x1, y1)) in points])."""
    out = run("pdftotext", "-bbox", "-f", str(first), "-l", str(last), pdf, "-").decode("utf-8", "replace")
    pages = []
    for chunk in out.split("</page>"):
        m = PAGE.search(chunk)
        if not m:
            continue
        found = [(unicodedata.normalize("NFKC", html.unescape(w.group(5))), tuple(float(v) for v in w.groups()[:4]))
                 for w in WORD.finditer(chunk)]
        pages.append((float(m.group(1)), float(m.group(2)), found))
    return pages


def is_seen(whole, notext, box, scale):
    """Whether the whole rendering differs from the one without text over enough of the box."""
    w, h, a = whole
    b = notext[2]
    x0, x1 = max(0, int(box[0] * scale[0])), min(w, int(box[2] * scale[0] + 0.999))
    y0, y1 = max(0, int(box[1] * scale[1])), min(h, int(box[3] * scale[1] + 0.999))
    if x1 <= x0 or y1 <= y0:
        return False
    differing = 0
    for y in range(y0, y1):
        row = y * w
        differing += sum(abs(p - q) >= DIFFERENCE for p, q in zip(a[row + x0:row + x1], b[row + x0:row + x1]))
    return differing >= max(1, LEAST_SHARE * (x1 - x0) * (y1 - y0))


def seen_words(pdf, folder, first=1, last=None):
    """Per page first..last (default all): [(word, seen)]; a page Ghostscript cannot render shows
    none of its words."""
    last = last or page_count(pdf)
    if not last or not os.path.exists(pdf):
        return []
    pictures = renderings(pdf, folder, first, last, dpi=DPI, passes=TWO_PASSES, sized=True)
    out = []
    for (width, height, found), rendering in zip(boxed_words(pdf, first, last), pictures):
        if rendering is None:
            out.append([(word, False) for word, _ in found])
            continue
        whole, notext = rendering
        scale = (whole[0] / width, whole[1] / height)
        out.append([(word, is_seen(whole, notext, box, scale)) for word, box in found])
    return out


def together(pages):
    """The words of several printed pages as one page's."""
    return [w for page in pages for w in page]


def characters(words):
    """The characters of the words, accents apart (one layout composes what another writes as a
    letter and a combining accent)."""
    return collections.Counter(c for w in words for c in unicodedata.normalize("NFKD", w)
                               if not c.isspace() and not unicodedata.combining(c))


def is_word(text):
    """Whether the text holds a letter or a digit: leader dots and lone marks are not words a
    reader misses."""
    return any(c.isalnum() for c in text)


def widened_copy(pdf, folder):
    """A copy of the PDF whose media boxes are widened on every side and whose other boxes are
    gone, or None."""
    qdf = os.path.join(folder, "qdf.pdf")
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", pdf, qdf], capture_output=True)
    if not os.path.exists(qdf):
        return None

    def widen(m):
        try:
            x0, y0, x1, y1 = (float(v) for v in m.group(1).split()[:4])
        except ValueError:
            return m.group(0)
        return f"/MediaBox [{x0 - WIDENED} {y0 - WIDENED} {x1 + WIDENED} {y1 + WIDENED}]".encode()

    data = re.sub(rb"/MediaBox\s*\[([^\]]*)\]", widen, open(qdf, "rb").read())
    data = re.sub(rb"/(?:CropBox|TrimBox|BleedBox|ArtBox)\s*\[[^\]]*\]", b"", data)
    open(qdf, "wb").write(data)
    wide = os.path.join(folder, "wide.pdf")
    with open(wide, "wb") as f:
        subprocess.run(["fix-qdf", qdf], stdout=f, stderr=subprocess.DEVNULL)
    return wide if page_count(wide) else None


def outside_characters(pdf, folder, pages):
    """Per page 1..pages: the characters the PDF writes only outside its page's box."""
    wide = widened_copy(pdf, folder)
    if not wide:
        return [collections.Counter() for _ in range(pages)]
    inside = boxed_words(pdf, 1, pages)
    everywhere = boxed_words(wide, 1, pages)
    return [characters(w for w, _ in b[2]) - characters(w for w, _ in a[2]) for a, b in zip(inside, everywhere)]


class Page:
    """One page's figures in one output: None for a page the output did not write (a page
    without elements writes no RTF section), else the hidden words and the extra characters."""

    def __init__(self, shown, written, pdf_characters, outside):
        if shown is None:
            self.missing, self.hidden, self.extra, self.outside = True, [], collections.Counter(), 0
            return
        self.missing = False
        ours = collections.Counter(w for w, _ in written)
        seen = collections.Counter(w for w, s in written if s)
        self.hidden = sorted((collections.Counter({w: min(n, ours[w]) for w, n in shown.items()}) - seen).elements())
        self.extra = characters(w for w, s in written if s) - pdf_characters
        self.outside = sum((self.extra & outside).values())


def measure(job):
    """One document: (source, producer, creator, rows, notes); a row is (page, words the PDF
    writes, words it shows, {output: Page or None})."""
    source = job[1]
    folder, profile, pdf, fields, pages, sizes, velquin = prepared(job)
    producer, creator = fields.get("Producer", ""), fields.get("Creator", "")
    if not pages:
        return source, producer, creator, [], ["not a PDF poppler reads"]
    original = seen_words(pdf, folder, 1, pages)
    original += [[] for _ in range(pages - len(original))]
    outside = outside_characters(pdf, folder, pages)
    notes = []
    written = {}
    try:
        laid, where, note = rtf_layout(pdf, folder, pages, velquin, profile)
        by_page = seen_words(laid, folder) if laid else []
        written["RTF"] = [None if k is None else by_page[k - 1] if 0 < k <= len(by_page) else [] for k in where]
    except subprocess.TimeoutExpired:
        written["RTF"], note = [[] for _ in range(pages)], "timed out"
    if note:
        notes.append("RTF: " + note)
    printed = lambda pdf_file, sub, page: together(seen_words(pdf_file, sub))
    for name, stem, options in (("positioned", "pp", ["--per-page"]), ("flowing", "f", ["--flow"])):
        sub = os.path.join(folder, name)
        os.makedirs(sub, exist_ok=True)
        try:
            got = page_files(pdf, sub, stem, options, sizes, velquin, profile, measure=printed)
        except subprocess.TimeoutExpired:
            got, _ = [0.0] * pages, notes.append(name + ": timed out")
        missing = [p + 1 for p, g in enumerate(got) if g == 0.0]
        if missing:
            notes.append(f"{name}: pages {missing} not printed")
        written[name] = [[] if g == 0.0 else g for g in got]
    rows = []
    for p in range(pages):
        shown = collections.Counter(w for w, s in original[p] if s and is_word(w))
        pdf_characters = characters(w for w, _ in original[p])
        outputs = {o: Page(shown if written[o][p] is not None else None, written[o][p] or [], pdf_characters, outside[p])
                   for o in OUTPUTS}
        rows.append((p + 1, len(original[p]), sum(shown.values()), outputs))
    return source, producer, creator, rows, notes


def cell(page):
    if page.missing:
        return "-"
    text = str(len(page.hidden))
    if sum(page.extra.values()):
        text += f" +{sum(page.extra.values())}"
    if page.outside:
        text += f" ({page.outside} outside)"
    return text


def failing(row):
    return [o for o in FAILING if len(row[3][o].hidden) >= 2]


def main():
    ap = page_bench_arguments()
    ap.add_argument("--detail", action="store_true", help="list every page's hidden words and extra characters")
    args = ap.parse_args()
    work, results = measured_all(args, measure)
    print("| document | producer / creator | pages | words shown in PDF | pages with 2+ hidden RTF / positioned "
          "/ flowing | hidden words RTF / positioned / flowing | extra characters (outside) RTF / positioned "
          "/ flowing | notes |")
    print("|---|---|---|---|---|---|---|---|")
    failed_pages = collections.Counter()
    outside_documents = 0
    for source, producer, creator, rows, notes in results:
        bad = [sum(len(r[3][o].hidden) >= 2 for r in rows) for o in OUTPUTS]
        hidden = [sum(len(r[3][o].hidden) for r in rows) for o in OUTPUTS]
        extra = [(sum(sum(r[3][o].extra.values()) for r in rows), sum(r[3][o].outside for r in rows)) for o in OUTPUTS]
        failed_pages.update({o: b for o, b in zip(OUTPUTS, bad)})
        outside_documents += any(x[1] for x in extra)
        who = " / ".join(v[:28] for v in (producer, creator) if v)
        print(f"| {os.path.basename(source)} | {who} | {len(rows)} | {sum(r[2] for r in rows)} | "
              + " / ".join(map(str, bad)) + " | " + " / ".join(map(str, hidden)) + " | "
              + " / ".join(f"{e}" + (f" ({o})" if o else "") for e, o in extra) + f" | {'; '.join(notes)} |")
    pages = sum(len(r[3]) for r in results)
    print(f"\n{len(results)} documents, {pages} pages: pages with 2 or more hidden words: RTF {failed_pages['RTF']}, "
          f"positioned HTML {failed_pages['positioned']}, flowing HTML {failed_pages['flowing']}; "
          f"documents showing text from outside their pages: {outside_documents}\n")
    print("| document | page | words in PDF | shown | RTF hidden +extra | positioned | flowing | failing |")
    print("|---|---|---|---|---|---|---|---|")
    for source, _, _, rows, _ in results:
        for r in rows:
            print(f"| {os.path.basename(source)} | {r[0]} | {r[1]} | {r[2]} | "
                  + " | ".join(cell(r[3][o]) for o in OUTPUTS) + f" | {', '.join(failing(r))} |")
    if args.detail:
        print()
        for source, _, _, rows, _ in results:
            for r in rows:
                for o in OUTPUTS:
                    page = r[3][o]
                    if page.hidden:
                        print(f"{os.path.basename(source)} page {r[0]} {o}: hidden {len(page.hidden)}: "
                              + " ".join(page.hidden[:80]))
                    if sum(page.extra.values()):
                        print(f"{os.path.basename(source)} page {r[0]} {o}: extra {sum(page.extra.values())}"
                              f" ({page.outside} outside): " + "".join(sorted(page.extra.elements()))[:160])
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed_pages["RTF"] or failed_pages["positioned"] or outside_documents else 0


if __name__ == "__main__":
    sys.exit(main())
