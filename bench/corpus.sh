#!/bin/sh
# usage: bench/corpus.sh [DIR]
#
# Rebuilds the corpus of real documents that the reader benches run on (default /work/corpus):
# three pages of each, cut with qpdf from the PDFs that Debian's documentation packages ship (the
# pages picked for covers and contents), plus documents made here with LibreOffice, Chromium,
# cairo, librsvg, groff, Ghostscript, ReportLab and Prawn, each holding what readers see go wrong:
# a picture under a title, contents lines with leaders, code on a coloured box, a logo with a soft
# mask, a stencil mask in colour, pictures drawn through a flipped matrix, overprinted fake bold,
# CJK, a tilted title and a turned page. Writes DIR/LIST.txt: path, producer and creator, one
# document a line. Installs the packages it takes from (run as root, or with sudo).
set -eu
OUT=${1:-/work/corpus}
. "$(dirname "$0")/corpus_helpers.sh"

packages="qpdf poppler-utils ghostscript imagemagick groff librsvg2-bin chromium libreoffice-writer-nogui
  python3-reportlab python3-cairo ruby-asciidoctor-pdf fonts-ipafont-mincho fonts-arphic-uming
  python-reportlab-doc ruby-prawn-doc ghostscript-doc dblatex-doc docbook-xsl-doc-pdf
  texlive-fonts-recommended-doc asymptote-doc r-doc-pdf gnuplot-doc auto-multiple-choice-doc-pdf
  freefem-doc nettle-dev valgrind texlive-base gnucobol3 bzip2-doc fontconfig shared-mime-info
  zlib1g-dev ruby-prawn-table"
need $packages

mkdir -p "$OUT"
rm -f "$OUT"/*.pdf
gen=$(mktemp -d)
trap 'rm -rf "$gen"' EXIT
PY=/usr/bin/python3 # Debian's, which has the cairo and ReportLab modules

d=/usr/share/doc
t=$d/texlive-doc
take reportlab-userguide $d/python-reportlab-doc/reportlab-userguide.pdf 1-3
take prawn-manual $d/ruby-prawn/manual.pdf.gz 1-3
take prawn-table-manual $d/ruby-prawn-table/manual.pdf.gz 1-3
take valgrind-manual $d/valgrind/valgrind_manual.pdf.gz 1,2,9
take luatex-manual $t/luatex/base/luatex.pdf 1-3
take pdftex-manual $t/pdftex/manual/pdftex-a.pdf 1-3
take gs-color-management $d/ghostscript/GS9_Color_Management.pdf 1-3
take texlive-guide $t/texlive/texlive-en/texlive-en.pdf 1-3
take r-intro /usr/share/R/doc/manual/R-intro.pdf 1,3,4
take dblatex-manual $d/dblatex/manual.pdf.gz 1,4,5
take docbook-xsl-reference $d/docbook-xsl/reference.pdf.gz 1-3
take bzip2-manual $d/bzip2/manual.pdf.gz 1-3
take gnuplot-manual $d/gnuplot/gnuplot.pdf 1-3
take dvips-manual $t/dvips/dvips.pdf 1,4,5
take dvipdfmx-manual $t/dvipdfmx/dvipdfmx.pdf 1-3
take amc-japanese $d/auto-multiple-choice/auto-multiple-choice.ja.pdf 1,4,5
take amc-sample $d/auto-multiple-choice/latex/sample-amc.pdf 1-3
take pxfonts-doc $t/fonts/pxfonts/pxfontsdoc.pdf 1-3
take txfonts-doc $t/fonts/txfonts/txfontsdocA4.pdf 1-3
take makeindex-doc $t/support/makeindex/makeindex.pdf 1-3
take freefem-manual $d/freefem-doc/freefem.pdf 1,3,4
take gnucobol-manual $d/gnucobol3/gnucobol.pdf.gz 1,3,4
take nettle-manual $d/nettle-dev/nettle.pdf.gz 1,3,4
take dvipdfm-manual $t/dvipdfm/dvipdfm.pdf 1-3
take luaharfbuzz $t/luatex/base/graphics/luaharfbuzz.pdf 1-3
take tug2005-paper $t/dvipdfmx/tug2005.pdf 1-3
take tug2003-slides $t/dvipdfmx/tug2003-slides.pdf 1-3
take distiller-picture $t/pdftex/samplepdftex/pic.pdf 1
take ghostscript-transistor $t/dvipdfm/transistor.pdf 1
take pstill-figure $t/dvipdfm/something.pdf 1
take ghostscript-tester $t/pdftex/samplepdftex/tmp.pdf 1
take imagemagick-pixel $d/asymptote/examples/pixel.pdf 1
take openoffice-cjk-fonts $d/fonts-arphic-uming/Font_Comparison_ShanHeiSun_UMing.pdf.gz 1-3
take asy-refcard $d/asymptote/asyRefCard.pdf 1-3
take amsfonts-doc $t/fonts/amsfonts/amsfonts.pdf 1-3
take etex-manual $t/etex/base/etex_man.pdf 1-3
take hyph-utf8 $t/generic/hyph-utf8/hyph-utf8.pdf 1-3
take crc-doc $d/zlib1g-dev/crc-doc.1.0.pdf.gz 1-3
take fontconfig-user $d/fontconfig/fontconfig-user.pdf.gz 1-3
take mime-info-spec $d/shared-mime-info/shared-mime-info-spec.pdf 1-3

make_pictures

# LibreOffice: a title over a page-wide picture, a contents page with dotted leaders, a text box
# on a coloured background.
{
  cat <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
 <style:style style:name="Toc" style:family="paragraph"><style:paragraph-properties><style:tab-stops>
  <style:tab-stop style:position="16cm" style:type="right" style:leader-style="dotted" style:leader-text="."/>
 </style:tab-stops></style:paragraph-properties><style:text-properties fo:font-size="12pt"/></style:style>
 <style:style style:name="Break" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/>
  <style:text-properties fo:font-size="20pt" fo:font-weight="bold"/></style:style>
 <style:style style:name="Title" style:family="paragraph"><style:paragraph-properties fo:margin-top="3cm"/>
  <style:text-properties fo:font-size="32pt" fo:font-weight="bold" fo:color="#ffffff"/></style:style>
 <style:style style:name="Code" style:family="paragraph"><style:paragraph-properties fo:background-color="#e0e8f0"
  fo:padding="0.2cm"/><style:text-properties style:font-name="DejaVu Sans Mono" fo:font-family="'DejaVu Sans Mono'" fo:font-size="10pt"/></style:style>
 <style:style style:name="Back" style:family="graphic"><style:graphic-properties style:wrap="run-through"
  style:run-through="background" style:vertical-pos="from-top" style:vertical-rel="paragraph"
  style:horizontal-pos="from-left" style:horizontal-rel="paragraph"/></style:style>
 <style:style style:name="Box" style:family="graphic"><style:graphic-properties draw:fill="solid"
  draw:fill-color="#ffe070" fo:background-color="#ffe070" fo:padding="0.3cm" fo:border="0.06pt solid #806000"
  style:wrap="none" style:vertical-pos="from-top" style:horizontal-pos="from-left"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p text:style-name="Title"><draw:frame draw:style-name="Back" text:anchor-type="paragraph" svg:x="-1cm"
 svg:y="-3cm" svg:width="18cm" svg:height="12cm" draw:z-index="0"><draw:image><office:binary-data>$(b64 "$gen/texture.jpg")</office:binary-data></draw:image></draw:frame>A Title Over Its Picture</text:p>
<text:p>The cover photo lies under this title and under these lines of text, which a reader must still see.</text:p>
<text:p text:style-name="Break">Contents</text:p>
EOF
  n=3
  for s in Introduction "Getting started" "Installing the tools" "Reading documents" "Writing documents" \
    "Pictures and masks" "Tables of contents" "Fonts and encodings" "Colours" "Troubleshooting" Index; do
    printf '<text:p text:style-name="Toc">%s<text:tab/>%d</text:p>\n' "$s" $n
    n=$((n + 4))
  done
  cat <<EOF
<text:p text:style-name="Break">A box of code</text:p>
<text:p>The text box below is drawn on a yellow background; the paragraph after it is shaded.</text:p>
<text:p><draw:frame draw:style-name="Box" text:anchor-type="paragraph" svg:x="1cm" svg:y="0.5cm" svg:width="14cm"
 svg:height="4cm" draw:z-index="1"><draw:text-box><text:p>int main(void) {</text:p><text:p>    puts("hello, world");</text:p>
 <text:p>    return 0;</text:p><text:p>}</text:p></draw:text-box></draw:frame></text:p>
<text:p/><text:p/><text:p/><text:p/><text:p/><text:p/><text:p/>
<text:p text:style-name="Code">velquin rtf input.pdf output.rtf --pages 1-3</text:p>
<text:p>A picture with a caption below it:</text:p>
<text:p><draw:frame text:anchor-type="as-char" svg:width="8cm" svg:height="5.33cm"><draw:image><office:binary-data>$(b64 "$gen/photo.jpg")</office:binary-data></draw:image></draw:frame></text:p>
<text:p>Figure 1: the photo, its red block at the top left.</text:p>
</office:text></office:body></office:document>
EOF
} >"$gen/libreoffice-writer.fodt"
HOME=$gen soffice --headless "-env:UserInstallation=file://$gen/lo-profile" --convert-to pdf --outdir "$OUT" \
  "$gen/libreoffice-writer.fodt" >/dev/null 2>&1 || echo "corpus: LibreOffice failed" >&2

# Chromium: an article with pictures, a logo with a soft mask, a turned element, bold, a code box;
# and a cover whose title lies on a background picture, with CJK text in bold on its second page.
cat >"$gen/chromium-article.html" <<'EOF'
<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body { font-family: 'DejaVu Serif', serif; margin: 2cm; }
pre { background: #fff3b0; padding: 10px; border: 1px solid #c0a000; font-size: 12px; }
.turned { transform: rotate(-25deg); margin: 60px 0; font-size: 22px; color: #803030; width: 300px; }
figure { margin: 0; }
</style></head><body>
<h1><img src="logo.png" width="60" height="60" style="vertical-align: middle"> An article with pictures</h1>
<p>This paragraph has <b>bold words</b>, <i>italic words</i> and <span style="font-weight:900">heavy words</span>
beside plain ones. It runs on for a few lines so that the engine has to lay out a paragraph of text that wraps
across the width of the page, as a real article would.</p>
<figure><img src="photo.jpg" width="360" height="240"><figcaption>Figure 1: the photo, its red block at the top left.</figcaption></figure>
<pre>for page in pages:
    render(page, dpi=150)
print("done")</pre>
<div class="turned">This line is turned a quarter.</div>
<table border="1" cellpadding="4"><tr><th>Output</th><th>Share</th></tr><tr><td>RTF</td><td>0.99</td></tr>
<tr><td>HTML</td><td>1.00</td></tr></table>
</body></html>
EOF
cat >"$gen/chromium-cover.html" <<'EOF'
<!DOCTYPE html><html><head><meta charset="utf-8"><style>
@page { size: A4; margin: 0; }
body { margin: 0; font-family: 'DejaVu Sans', sans-serif; }
.cover { height: 297mm; background: url(texture.jpg) center / cover; color: white; padding: 40mm 20mm; box-sizing: border-box; }
.cover h1 { font-size: 48px; margin: 0 0 10mm 0; }
.page { padding: 20mm; break-before: page; font-family: 'WenQuanYi Zen Hei', 'AR PL UMing CN', sans-serif; }
</style></head><body>
<div class="cover"><h1>The Book Title</h1><p style="font-size:22px">A subtitle on the cover picture</p>
<p style="font-size:16px">An Author, An Editor</p></div>
<div class="page"><h2>第一章 研究方法</h2><p><b>本研究的目的</b>是比较不同的文档转换方法。我们收集了许多文档，并测量了读者能看到的文字。</p>
<p>普通文字与<b>粗体文字</b>交替出现。Latin text with <b>bold</b> beside it.</p></div>
</body></html>
EOF
for h in chromium-article chromium-cover; do
  chromium --headless --no-sandbox --disable-gpu --no-pdf-header-footer --user-data-dir="$gen/chrome" \
    "--print-to-pdf=$OUT/$h.pdf" "file://$gen/$h.html" >/dev/null 2>&1 || echo "corpus: Chromium failed on $h" >&2
done

# cairo (the page flips the y axis): code on a yellow box, a logo with a soft mask, text on a photo,
# a picture drawn through a flipped matrix, turned text.
cat >"$gen/draw_cairo.py" <<'EOF'
import math, sys, cairo
gen, out = sys.argv[1], sys.argv[2]
s = cairo.PDFSurface(out, 595, 842)
c = cairo.Context(s)
c.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
c.set_font_size(26); c.move_to(60, 80); c.show_text("Drawn with cairo")
c.set_source_rgb(1, 0.9, 0.4); c.rectangle(50, 110, 495, 110); c.fill()
c.set_source_rgb(0, 0, 0); c.select_font_face("DejaVu Sans Mono"); c.set_font_size(12)
for i, line in enumerate(["$ velquin png in.pdf out.png", "$ velquin rtf in.pdf out.rtf", "$ velquin htm in.pdf out.html --flow"]):
    c.move_to(65, 140 + 22 * i); c.show_text(line)
logo = cairo.ImageSurface.create_from_png(gen + "/logo.png")
c.save(); c.translate(420, 250); c.scale(0.6, 0.6); c.set_source_surface(logo); c.paint(); c.restore()
c.select_font_face("DejaVu Serif"); c.set_font_size(14); c.move_to(60, 300); c.show_text("A logo with a transparent surround, on the right.")
photo = cairo.ImageSurface.create_from_png(gen + "/photo.png")
c.save(); c.translate(60, 400); c.scale(0.8, 0.8); c.set_source_surface(photo); c.paint(); c.restore()
c.set_source_rgb(1, 1, 1); c.set_font_size(20); c.move_to(80, 450); c.show_text("White text drawn on the photo")
c.set_source_rgb(0, 0, 0); c.set_font_size(14); c.move_to(60, 680); c.show_text("The same photo drawn upside down, by the matrix:")
c.save(); c.translate(60, 820); c.scale(0.25, -0.25); c.set_source_surface(photo); c.paint(); c.restore()
s.show_page()
c.set_font_size(18)
for i in range(6):
    c.save(); c.translate(297, 421); c.rotate(-math.pi / 6 * i); c.move_to(30, 0)
    c.show_text("turned line %d" % i); c.restore()
c.move_to(60, 80); c.show_text("Lines turned about the page's centre")
s.show_page()
s.finish()
EOF
$PY "$gen/draw_cairo.py" "$gen" "$OUT/cairo-drawing.pdf" || echo "corpus: cairo failed" >&2

# librsvg: text on a gradient, turned text, a picture with transparency.
cat >"$gen/rsvg.svg" <<EOF
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="595" height="842">
<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#d0e0ff"/>
<stop offset="1" stop-color="#4060a0"/></linearGradient></defs>
<rect width="595" height="842" fill="url(#g)"/>
<text x="60" y="100" font-family="DejaVu Sans" font-size="30" font-weight="bold">A poster in SVG</text>
<text x="60" y="150" font-family="DejaVu Serif" font-size="16">Text on a gradient background, as a poster has it.</text>
<image x="380" y="200" width="150" height="150" xlink:href="data:image/png;base64,$(b64 "$gen/logo.png")"/>
<text x="100" y="500" font-family="DejaVu Sans" font-size="24" transform="rotate(-30 100 500)">Turned by thirty degrees</text>
<rect x="60" y="600" width="470" height="120" fill="#202020"/>
<text x="80" y="660" font-family="DejaVu Sans Mono" font-size="16" fill="#f0f0a0">light text on a dark box</text>
</svg>
EOF
rsvg-convert -f pdf -o "$OUT/rsvg-poster.pdf" "$gen/rsvg.svg" || echo "corpus: rsvg-convert failed" >&2

# groff: a manual page, and a copy of it turned a quarter by the page's /Rotate.
zcat /usr/share/man/man1/ls.1.gz | groff -Tpdf -man >"$OUT/groff-man.pdf" 2>/dev/null || echo "corpus: groff failed" >&2
qpdf --warning-exit-0 "$OUT/groff-man.pdf" --rotate=+90:1-3 --pages . 1-3 -- "$OUT/groff-man-turned.pdf" ||
  echo "corpus: qpdf --rotate failed" >&2

# Ghostscript: code on a yellow stencil mask, a picture drawn with a flipped image matrix.
cat >"$gen/stencil.ps" <<'EOF'
%!PS
/Helvetica-Bold findfont 24 scalefont setfont 60 760 moveto (Stencil masks and flipped pictures) show
1 0.85 0.2 setrgbcolor
gsave 50 560 translate 495 160 scale 99 32 true [99 0 0 -32 0 32] { <ffffffffffffffffffffffffe0> } imagemask grestore
0 setgray /Courier findfont 14 scalefont setfont
60 690 moveto (int main(void) {) show 60 670 moveto (    puts("hello");) show
60 650 moveto (    return 0;) show 60 630 moveto (}) show
/Times-Roman findfont 14 scalefont setfont 60 520 moveto (Below, a picture whose image matrix flips it:) show
gsave 60 300 translate 200 200 scale
8 8 8 [8 0 0 8 0 0]
{ <00204080a0c0e0ff 00204080a0c0e0ff ffffffffffffffff ffffffffffffffff 0000000000000000 0000000000000000 8080808080808080 8080808080808080> }
image grestore
60 270 moveto (Its first rows, the grey ramp, are drawn at its bottom.) show
showpage
EOF
gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -o "$OUT/ghostscript-stencil.pdf" "$gen/stencil.ps" >/dev/null 2>&1 ||
  echo "corpus: Ghostscript failed" >&2

# ReportLab: CJK fake bold (each glyph drawn three times, a fraction of a point apart), a title page
# tilted by the page's matrix on its picture, a page turned by /Rotate, a contents page whose lines
# are drawn leaders and page number first.
cat >"$gen/draw_reportlab.py" <<'EOF'
import sys
from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
gen, out = sys.argv[1], sys.argv[2]
pdfmetrics.registerFont(TTFont("IPAMincho", "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"))
c = canvas.Canvas(out, pagesize=(595, 842))
def fake_bold(x, y, text, size):
    c.setFont("IPAMincho", size)
    for dx in (0, 0.3, 0.6):
        c.drawString(x + dx, y, text)
fake_bold(60, 760, "研究報告書", 28)
c.setFont("IPAMincho", 12)
c.drawString(60, 720, "本報告は文書変換の方法を比較したものである。")
fake_bold(60, 690, "第一章　研究の目的", 16)
c.setFont("IPAMincho", 12)
for i, line in enumerate(["多くの文書を集め、読者が見る文字の割合を測った。", "太字は同じ文字を少しずらして三回描く。"]):
    c.drawString(60, 660 - 20 * i, line)
c.setFont("Helvetica", 12); c.drawString(60, 600, "Fake bold in Latin too:")
for dx in (0, 0.25, 0.5):
    c.setFont("Helvetica", 12); c.drawString(200 + dx, 600, "Important notice")
c.showPage()
c.saveState(); c.translate(297, 421); c.rotate(12); c.translate(-297, -421)
c.drawImage(gen + "/texture.jpg", 40, 200, 515, 440)
c.setFillColorRGB(1, 1, 1); c.setFont("Helvetica-Bold", 36); c.drawString(80, 500, "A Tilted Title")
c.setFont("Helvetica", 16); c.drawString(80, 460, "on its tilted picture, as the designer drew it")
c.restoreState()
c.setFont("Helvetica", 12); c.drawString(60, 120, "This line is level; the title above is tilted by the page's matrix.")
c.showPage()
c.setFont("Helvetica-Bold", 20); c.drawString(60, 780, "Contents")
entries = ["Introduction", "Installing", "The canvas", "Fonts", "Pictures", "Tables", "Charts", "Index"]
for i, title in enumerate(entries):
    y = 740 - 24 * i
    c.setFont("Helvetica", 12)
    c.drawRightString(535, y, str(3 + 5 * i))
    w = c.stringWidth(title, "Helvetica", 12)
    x = 60 + w + 6
    while x < 515:
        c.drawString(x, y, ".")
        x += 6
    c.drawString(60, y, title)
c.showPage()
c.setPageRotation(90)
c.setFont("Helvetica", 14)
c.drawString(60, 500, "A page shown turned a quarter: /Rotate 90.")
c.drawString(60, 470, "Its text runs down the page as the viewer shows it.")
c.showPage()
c.save()
EOF
$PY "$gen/draw_reportlab.py" "$gen" "$gen/reportlab-made.pdf" &&
  qpdf --warning-exit-0 "$gen/reportlab-made.pdf" --pages . 1-3 -- "$OUT/reportlab-fake-bold.pdf" &&
  qpdf --warning-exit-0 "$gen/reportlab-made.pdf" --pages . 4 -- "$OUT/reportlab-turned-page.pdf" ||
  echo "corpus: ReportLab failed" >&2

# Prawn (through Asciidoctor PDF): a contents page with leaders, code blocks on shaded boxes, a picture.
cat >"$gen/prawn.adoc" <<'EOF'
= A Manual Made With Prawn
:toc:
:toclevels: 2
:doctype: book
:imagesdir: .

== Getting started

Install the tool, then convert a document.

[source,sh]
----
velquin rtf input.pdf output.rtf --pages 1-3
velquin htm input.pdf output.html --flow
----

image::photo.jpg[A photo,360]

== Converting

=== Pages

Each page becomes a section of the output.

NOTE: Pages without text write nothing.

=== Pictures

Pictures are written beside the output.

== Reference

[source,c]
----
int main(void) { return 0; }
----
EOF
(cd "$gen" && asciidoctor-pdf -o "$gen/prawn.pdf" prawn.adoc >/dev/null 2>&1) &&
  qpdf --warning-exit-0 "$gen/prawn.pdf" --pages . 1-3 -- "$OUT/asciidoctor-prawn.pdf" ||
  echo "corpus: Asciidoctor PDF failed" >&2

list_corpus
