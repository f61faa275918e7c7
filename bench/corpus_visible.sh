#!/bin/sh
# usage: bench/corpus_visible.sh [DIR]
#
# Rebuilds the corpus that bench/words_hidden.py runs on (default /work/corpus-30): documents whose
# text a reader easily loses in a conversion. Light text on coloured fills (title banners, table
# header rows, box titles), slides on black, covers with white text on a photo, contents lines
# that start with a white number in a box or end at the right edge, lines with words in colours,
# text placed outside the page, and CJK. Three pages of each: cut with qpdf from the PDFs that
# Debian's documentation packages ship (beamer slides and guides, groff mom slides, seminar
# slides, iText, Distiller, xdvipdfmx, LuaTeX), and made here with pdfLaTeX and LuaLaTeX (beamer,
# tcolorbox, TikZ), LibreOffice Writer and Impress, Chromium, ReportLab, cairo, librsvg,
# Ghostscript and Prawn. Writes DIR/LIST.txt: path, producer and creator, one document a line.
# Installs the packages it takes from (run as root, or with sudo).
set -eu
OUT=${1:-/work/corpus-30}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/corpus_helpers.sh"

need qpdf poppler-utils ghostscript imagemagick librsvg2-bin chromium libreoffice-writer-nogui \
  libreoffice-impress-nogui python3-reportlab python3-cairo ruby-asciidoctor-pdf fonts-ipafont-mincho \
  fonts-wqy-zenhei fonts-nanum fonts-dejavu-core texlive-latex-recommended texlive-latex-extra texlive-pictures \
  texlive-luatex texlive-latex-recommended-doc groff-base fonts-sil-andika fonts-sil-scheherazade

mkdir -p "$OUT"
rm -f "$OUT"/*.pdf
gen=$(mktemp -d)
trap 'rm -rf "$gen"' EXIT
PY=/usr/bin/python3 # Debian's, which has the cairo and ReportLab modules
make_pictures

d=/usr/share/doc
t=$d/texlive-doc/latex
take beamer-userguide $t/beamer/beameruserguide.pdf 1,146,156
take beamer-conference-talk $t/beamer/beamerexample-conference-talk.pdf 1-3
take beamer-lecture $t/beamer/beamerexample-lecture-beamer-version.pdf 1-3
take beamer-lecture-print $t/beamer/beamerexample-lecture-print-version.pdf 1-3
take groff-mom-slides $d/groff-base/examples/mom/slide-demo.pdf.gz 1-3
take groff-mom-samples $d/groff-base/examples/mom/sample_docs.pdf.gz 1-3
take seminar-slides $t/seminar/semsamp2.pdf 1-3
take memoir-itext $t/memoir/setpage-example.pdf 1-3
take xcolor-tables $t/xcolor/xcolor.pdf 1,28,29
take koma-contents $t/koma-script/scrguide-en.pdf 1,3,4
take float-distiller $t/float/float.pdf 1-3
take zxjafont-japanese $t/zxjafont/zxjafont.pdf 1-3
take emoji-luatex $t/emoji/emoji-doc.pdf 1-3
take andika-charset $d/fonts-sil-andika/documentation/pdf/charset.pdf.gz 1-3
take scheherazade-features $d/fonts-sil-scheherazade/documentation/Scheherazade-features.pdf.gz 1-3
take lua-widow-control $d/texlive-doc/luatex/lua-widow-control/lua-widow-control.pdf 1-3
take plantuml-pandoc $d/texlive-doc/lualatex/plantuml/plantuml.pdf 1-3
take unimath-symbols $t/unicode-math/unimath-symbols.pdf 1-3
take caption-miktex $t/caption/caption.pdf 1-3
take memoir-manual $t/memoir/memman.pdf 1,3,5
take seminar-sample $t/seminar/semsamp1.pdf 1-2
take groff-mom-letter $d/groff-base/examples/mom/letter.pdf.gz 1
take groff-mom-typesetting $d/groff-base/examples/mom/typesetting.pdf.gz 1-2

# beamer (pdfLaTeX): a Madrid deck, its title in a coloured box, its outline numbered in white on
# balls, blocks with white titles, and notes kept far outside the slide; a deck on black with white
# text on a photo; a LuaLaTeX Warsaw deck with a table whose header row is white on blue and a
# step that a later overlay uncovers.
cat >"$gen/beamer-madrid.tex" <<'EOF'
\documentclass{beamer}
\usetheme{Madrid}
\usepackage{tikz}
\title{Coastal Erosion Survey}
\subtitle{Findings of the field season}
\author{A. Surveyor}
\institute{Institute of Shorelines}
\date{Spring}
\begin{document}
\frame{\titlepage}
\begin{frame}{Outline}\tableofcontents\end{frame}
\section{Methods}\subsection{Transects}\subsection{Instruments}
\begin{frame}{Methods and cautions}
\begin{block}{Transects}Twelve transects were walked each month.\end{block}
\begin{alertblock}{Caution}Storm weeks were left out of the averages.\end{alertblock}
\begin{exampleblock}{Example}Transect North retreated four metres.\end{exampleblock}
\begin{tikzpicture}[remember picture,overlay]
\node at ([xshift=1500pt,yshift=1200pt]current page.north east) {Speaker notes kept far outside the slide};
\end{tikzpicture}
\end{frame}
\section{Results}\subsection{Retreat}\subsection{Slope}
\begin{frame}{Results}\begin{itemize}\item Retreat is seasonal.\item Slope matters.\end{itemize}\end{frame}
\section{Discussion}\subsection{Vegetation}
\begin{frame}{Discussion}Vegetated transects held their line.\end{frame}
\end{document}
EOF
cat >"$gen/beamer-dark.tex" <<'EOF'
\documentclass{beamer}
\usepackage{tikz}
\setbeamercolor{background canvas}{bg=black}
\setbeamercolor{normal text}{fg=white}
\setbeamercolor{frametitle}{fg=yellow!80!white}
\setbeamercolor{title}{fg=white}
\setbeamercolor{item}{fg=orange}
\setbeamertemplate{navigation symbols}{}
\title{Night Sky Observations}
\author{B. Observer}
\date{Autumn}
\begin{document}
\frame{\titlepage}
\begin{frame}{What we looked for}
\begin{itemize}\item Meteor counts per hour\item Faint galaxies near the zenith\item Satellites crossing the field\end{itemize}
White text on a black slide, as a dark theme draws it.
\end{frame}
\begin{frame}[plain]
\begin{tikzpicture}[remember picture,overlay]
\node at (current page.center) {\includegraphics[width=\paperwidth,height=\paperheight]{texture.jpg}};
\node[text=white,font=\Huge\bfseries] at ([yshift=20pt]current page.center) {Clear Skies Ahead};
\node[text=white,font=\large] at ([yshift=-20pt]current page.center) {a title on a full-page photo};
\end{tikzpicture}
\end{frame}
\end{document}
EOF
cat >"$gen/beamer-warsaw.tex" <<'EOF'
\documentclass[xcolor=table]{beamer}
\usetheme{Warsaw}
\title{Budget Review}
\author{C. Treasurer}
\date{Quarter three}
\begin{document}
\frame{\titlepage}
\begin{frame}{Spending by department}
\centering
\begin{tabular}{lrr}
\rowcolor{blue!70!black}\color{white}\textbf{Department} & \color{white}\textbf{Planned} & \color{white}\textbf{Spent}\\
Library & 120 & 118\\
\rowcolor{blue!10}Laboratory & 340 & 362\\
Workshop & 80 & 71\\
\end{tabular}
\end{frame}
\begin{frame}{Steps}
\begin{itemize}\item<1-> The first step shows at once.\item<2-> The second step shows later.\end{itemize}
\only<2>{Only the second overlay shows this line.}
\end{frame}
\end{document}
EOF
for deck in beamer-madrid:pdflatex beamer-dark:pdflatex beamer-warsaw:lualatex; do
  name=${deck%%:*}
  engine=${deck#*:}
  (cd "$gen" && for pass in 1 2; do $engine -interaction=batchmode "$name.tex" >/dev/null 2>&1 || true; done)
  made "$name" "$gen/$name.pdf"
done

# pdfLaTeX: a poster of coloured boxes with white titles (tcolorbox); a book with a white title on
# a cover photo, a contents page and a table whose header row is white on a dark fill.
cat >"$gen/latex-poster.tex" <<'EOF'
\documentclass{article}
\usepackage[a3paper,margin=15mm]{geometry}
\usepackage[most]{tcolorbox}
\pagestyle{empty}
\newtcolorbox{panel}[2]{colback=#1!8,colframe=#1!75!black,fonttitle=\bfseries\Large,coltitle=white,title=#2}
\begin{document}
\begin{tcolorbox}[colback=teal!70!black,colframe=teal!70!black,coltext=white,halign=center]
{\Huge\bfseries Pollinators in City Parks}\\[4pt]{\Large D. Ecologist and E. Botanist, Department of Urban Ecology}
\end{tcolorbox}
\begin{panel}{blue}{Introduction}Bees and hoverflies visit the flower beds of city parks more often than the lawns around them.\end{panel}
\begin{panel}{orange}{Methods}Twenty parks were visited every second week from April to September.\end{panel}
\begin{panel}{red}{Results}Flower beds drew four times as many visits as mown grass of the same area.\end{panel}
\begin{panel}{green}{Conclusion}Leaving strips of grass unmown doubles the visits within one season.\end{panel}
\end{document}
EOF
cat >"$gen/latex-book.tex" <<'EOF'
\documentclass{article}
\usepackage[a4paper]{geometry}
\usepackage[table]{xcolor}
\usepackage{tikz}
\begin{document}
\thispagestyle{empty}
\begin{tikzpicture}[remember picture,overlay]
\node at (current page.center) {\includegraphics[width=\paperwidth,height=\paperheight]{photo.jpg}};
\node[text=white,font=\fontsize{40}{48}\selectfont\bfseries] at ([yshift=-6cm]current page.north) {The Lighthouse Keeper};
\node[text=white,font=\LARGE] at ([yshift=-8cm]current page.north) {A Novel};
\node[text=white,font=\Large] at ([yshift=3cm]current page.south) {F. Writer};
\end{tikzpicture}
\newpage
\tableofcontents
\newpage
\section{The first night}The lamp was lit at dusk, as every night, and the log was written.
\section{The storm}Waves broke over the gallery.
\subsection{Morning}The keeper counted the broken panes.
\section{Supplies}
\begin{tabular}{|l|r|r|}\hline
\rowcolor{black!80}\textcolor{white}{\textbf{Item}} & \textcolor{white}{\textbf{Ordered}} & \textcolor{white}{\textbf{Delivered}}\\\hline
Lamp oil & 40 & 38\\\hline
\rowcolor{gray!15}Wicks & 12 & 12\\\hline
Bread & 30 & 24\\\hline
\end{tabular}
\end{document}
EOF
for doc in latex-poster latex-book; do
  (cd "$gen" && for pass in 1 2; do pdflatex -interaction=batchmode "$doc.tex" >/dev/null 2>&1 || true; done)
  made "$doc" "$gen/$doc.pdf"
done

# LibreOffice Writer: a report whose table header row is white on dark blue, whose lines hold red
# and blue words, a white title in a dark text box, and a contents page whose numbers end at the
# right margin; LibreOffice Impress: a white title on a coloured banner, a slide on black, white
# text on a photo.
ns='xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.2"'
{
  cat <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<office:document $ns office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
 <style:style style:name="Head" style:family="table-cell"><style:table-cell-properties fo:background-color="#1f3864" fo:padding="0.1cm"/></style:style>
 <style:style style:name="Cell" style:family="table-cell"><style:table-cell-properties fo:padding="0.1cm" fo:border-bottom="0.5pt solid #a0a0a0"/></style:style>
 <style:style style:name="HeadText" style:family="paragraph"><style:text-properties fo:color="#ffffff" fo:font-weight="bold"/></style:style>
 <style:style style:name="Red" style:family="text"><style:text-properties fo:color="#c00000"/></style:style>
 <style:style style:name="Blue" style:family="text"><style:text-properties fo:color="#0040c0"/></style:style>
 <style:style style:name="Title" style:family="paragraph"><style:text-properties fo:font-size="24pt" fo:font-weight="bold"/></style:style>
 <style:style style:name="BoxText" style:family="paragraph"><style:text-properties fo:color="#ffffff" fo:font-size="16pt" fo:font-weight="bold"/></style:style>
 <style:style style:name="Box" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#7030a0"
  fo:background-color="#7030a0" fo:padding="0.3cm" style:wrap="none" style:vertical-pos="from-top" style:horizontal-pos="from-left"/></style:style>
 <style:style style:name="Toc" style:family="paragraph"><style:paragraph-properties><style:tab-stops>
  <style:tab-stop style:position="17cm" style:type="right" style:leader-style="dotted" style:leader-text="."/>
 </style:tab-stops></style:paragraph-properties></style:style>
 <style:style style:name="Break" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/>
  <style:text-properties fo:font-size="20pt" fo:font-weight="bold"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p text:style-name="Title">Shoreline Survey Report</text:p>
<text:p>Most transects <text:span text:style-name="Red">retreated</text:span> during the winter, while the <text:span text:style-name="Blue">vegetated</text:span> ones held their line.</text:p>
<table:table table:name="Survey"><table:table-column table:number-columns-repeated="4"/>
<table:table-row>
EOF
  for h in Transect "Retreat (m)" Slope Vegetation; do
    printf '<table:table-cell table:style-name="Head"><text:p text:style-name="HeadText">%s</text:p></table:table-cell>\n' "$h"
  done
  echo '</table:table-row>'
  for row in "North 4.2 0.12 dune-grass" "South 1.1 0.08 scrub" "East 2.7 0.15 bare"; do
    echo '<table:table-row>'
    for v in $row; do printf '<table:table-cell table:style-name="Cell"><text:p>%s</text:p></table:table-cell>\n' "$v"; done
    echo '</table:table-row>'
  done
  cat <<EOF
</table:table>
<text:p/>
<text:p><draw:frame draw:style-name="Box" text:anchor-type="paragraph" svg:x="1cm" svg:y="0.3cm" svg:width="12cm"
 svg:height="2cm"><draw:text-box><text:p text:style-name="BoxText">Key finding: plant the dunes</text:p></draw:text-box></draw:frame></text:p>
<text:p/><text:p/><text:p/>
<text:p>The box above is drawn in purple, its title in white.</text:p>
<text:p text:style-name="Break">Contents</text:p>
EOF
  n=1
  for s in "Introduction to the coastal survey programme" "Methods of measuring the retreat of the shoreline" \
    "Results for the northern and southern transects" "Discussion of the vegetation and its effect on retreat" \
    "Recommendations for the planting of the dunes" "Appendix: instruments and their calibration"; do
    printf '<text:p text:style-name="Toc">%s<text:tab/>%d</text:p>\n' "$s" $((n * 7))
    n=$((n + 1))
  done
  echo '</office:text></office:body></office:document>'
} >"$gen/libreoffice-report.fodt"
slide() { # slide PAGE-STYLE: the body of one slide follows on standard input
  printf '<draw:page draw:name="s%s" draw:style-name="%s" draw:master-page-name="Default">' "$2" "$1"
  cat
  echo '</draw:page>'
}
{
  cat <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<office:document $ns office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:automatic-styles>
 <style:page-layout style:name="Wide"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm"
  fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" style:print-orientation="landscape"/></style:page-layout>
 <style:style style:name="Plain" style:family="drawing-page"><style:drawing-page-properties draw:fill="none"/></style:style>
 <style:style style:name="Night" style:family="drawing-page"><style:drawing-page-properties draw:fill="solid" draw:fill-color="#000000"/></style:style>
 <style:style style:name="Banner" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#c55a11"
  draw:stroke="none" draw:textarea-vertical-align="middle"/><style:text-properties fo:color="#ffffff" fo:font-size="36pt"
  fo:font-weight="bold" fo:font-family="'DejaVu Sans'"/></style:style>
 <style:style style:name="Body" style:family="graphic"><style:graphic-properties draw:fill="none" draw:stroke="none"
  draw:textarea-vertical-align="top"/><style:text-properties fo:color="#262626" fo:font-size="22pt" fo:font-family="'DejaVu Sans'"/></style:style>
 <style:style style:name="White" style:family="graphic"><style:graphic-properties draw:fill="none" draw:stroke="none"
  draw:textarea-vertical-align="top"/><style:text-properties fo:color="#ffffff" fo:font-size="26pt" fo:font-family="'DejaVu Sans'"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="Wide"/></office:master-styles>
<office:body><office:presentation>
EOF
  slide Plain 1 <<EOF
<draw:custom-shape draw:style-name="Banner" svg:x="0cm" svg:y="0cm" svg:width="28cm" svg:height="3.5cm"><text:p>Quarterly Review</text:p>
<draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="rectangle"/></draw:custom-shape>
<draw:frame draw:style-name="Body" svg:x="1.5cm" svg:y="5cm" svg:width="25cm" svg:height="9cm"><draw:text-box>
<text:p>Sales rose in every region but one.</text:p><text:p>The new warehouse opened in August.</text:p><text:p>Hiring is on plan.</text:p></draw:text-box></draw:frame>
EOF
  slide Night 2 <<EOF
<draw:frame draw:style-name="White" svg:x="1.5cm" svg:y="2cm" svg:width="25cm" svg:height="11cm"><draw:text-box>
<text:p>A slide on a black page</text:p><text:p>Its text is white, as a dark template sets it.</text:p><text:p>Questions and answers follow.</text:p></draw:text-box></draw:frame>
EOF
  slide Plain 3 <<EOF
<draw:frame svg:x="0cm" svg:y="0cm" svg:width="28cm" svg:height="15.75cm"><draw:image><office:binary-data>$(b64 "$gen/texture.jpg")</office:binary-data></draw:image></draw:frame>
<draw:frame draw:style-name="White" svg:x="3cm" svg:y="5cm" svg:width="22cm" svg:height="5cm"><draw:text-box>
<text:p>Thank you for listening</text:p><text:p>White words on the photo</text:p></draw:text-box></draw:frame>
EOF
  echo '</office:presentation></office:body></office:document>'
} >"$gen/libreoffice-impress.fodp"
for doc in libreoffice-report.fodt libreoffice-impress.fodp; do
  HOME=$gen soffice --headless "-env:UserInstallation=file://$gen/lo-profile" --convert-to pdf --outdir "$gen" \
    "$gen/$doc" >/dev/null 2>&1 || true
  made "${doc%.*}" "$gen/${doc%.*}.pdf"
done

# Chromium: a table whose header row is white on blue, with red and blue words in black lines;
# slides (a banner title, a contents slide whose entries start with white numbers in boxes, a
# slide on black); a poster of boxes with white titles; a book cover with white text on a photo;
# two-column contents pages whose numbers end at the right edge; a manual in Chinese, Japanese and
# Korean whose table headers are white on colour.
cat >"$gen/chromium-table.html" <<'EOF'
<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body { font-family: 'DejaVu Sans', sans-serif; margin: 2cm; }
th { background: #1f4e79; color: white; padding: 6px 10px; text-align: left; }
td { padding: 6px 10px; border-bottom: 1px solid #ccc; }
tr:nth-child(odd) td { background: #eef3f8; }
</style></head><body><h1>Shoreline survey</h1>
<p>Most transects <span style="color:#c00000">retreated</span> in winter, while the
<span style="color:#0050c0">vegetated</span> ones held; the <span style="color:#c00000">red</span> and
<span style="color:#0050c0">blue</span> words of this black line keep their colours.</p>
<table><tr><th>Transect</th><th>Retreat (m)</th><th>Slope</th><th>Vegetation</th></tr>
<tr><td>North</td><td>4.2</td><td>0.12</td><td>dune grass</td></tr>
<tr><td>South</td><td>1.1</td><td>0.08</td><td>scrub</td></tr>
<tr><td>East</td><td>2.7</td><td>0.15</td><td>bare sand</td></tr></table>
<h2 style="background:#404040;color:#fff;padding:6px">Notes on the method</h2>
<p>Each transect was measured from a fixed post to the foot of the dune.</p>
</body></html>
EOF
cat >"$gen/chromium-slides.html" <<'EOF'
<!DOCTYPE html><html><head><meta charset="utf-8"><style>
@page { size: 1280px 720px; margin: 0; }
body { margin: 0; font-family: 'DejaVu Sans', sans-serif; }
.slide { width: 1280px; height: 720px; box-sizing: border-box; break-after: page; position: relative; overflow: hidden; }
.banner { background: #2e75b6; color: white; font-size: 44px; padding: 30px 50px; margin: 0; }
.body { padding: 30px 50px; font-size: 30px; color: #222; }
.toc div { margin: 18px 0; color: #1f3864; font-size: 30px; }
.toc span { display: inline-block; width: 44px; background: #1f3864; color: white; text-align: center; margin-right: 16px; }
.night { background: black; color: white; padding: 80px; }
</style></head><body>
<div class="slide"><h1 class="banner">Annual Results</h1><div class="body"><p>Revenue grew in every quarter.</p><p>Costs stayed flat.</p></div></div>
<div class="slide"><h1 class="banner">Agenda</h1><div class="body toc">
<div><span>1</span>Where we stand</div><div><span>2</span>What changed this year</div><div><span>3</span>Plans for next year</div>
<div><span>4</span>Questions</div></div></div>
<div class="slide night"><h1 style="font-size:54px">A slide on black</h1><p style="font-size:30px">White text, as a dark template sets it.</p></div>
</body></html>
EOF
cat >"$gen/chromium-poster.html" <<'EOF'
<!DOCTYPE html><html><head><meta charset="utf-8"><style>
@page { size: A3; margin: 12mm; }
body { font-family: 'DejaVu Sans', sans-serif; }
header { background: #7b2c8f; color: white; text-align: center; padding: 20px; font-size: 40px; }
.grid { display: grid; grid-template-columns: 1fr 1fr; gap: 16px; margin-top: 16px; }
.box { border: 3px solid; } .box h2 { margin: 0; color: white; padding: 8px 12px; font-size: 26px; }
.box p { padding: 8px 12px; font-size: 18px; }
</style></head><body><header>Soil Moisture and Crop Yield</header><div class="grid">
<div class="box" style="border-color:#c00000"><h2 style="background:#c00000">Background</h2><p>Dry summers lower the yield of wheat on light soils.</p></div>
<div class="box" style="border-color:#00703c"><h2 style="background:#00703c">Methods</h2><p>Probes logged the moisture of forty fields every hour.</p></div>
<div class="box" style="border-color:#0050a0"><h2 style="background:#0050a0">Results</h2><p>Each ten per cent of moisture added a tonne a hectare.</p></div>
<div class="box" style="border-color:#e08000"><h2 style="background:#e08000">Outlook</h2><p>Cover crops keep the moisture through July.</p></div>
</div></body></html>
EOF
cat >"$gen/chromium-bookcover.html" <<'EOF'
<!DOCTYPE html><html><head><meta charset="utf-8"><style>
@page { size: 150mm 220mm; margin: 0; }
body { margin: 0; font-family: 'DejaVu Serif', serif; }
.cover { height: 220mm; background: url(photo.jpg) center / cover; color: white; text-align: center; padding-top: 40mm; box-sizing: border-box; }
.page { padding: 20mm; break-before: page; font-size: 14px; }
</style></head><body><div class="cover"><h1 style="font-size:44px">Winter Harbour</h1>
<p style="font-size:20px">A novel of the northern coast</p><p style="font-size:18px;margin-top:90mm">G. Author</p></div>
<div class="page"><p>For my parents.</p></div>
<div class="page"><h2>Chapter One</h2><p>The boats came in late that night, their lamps low on the water.</p></div>
</body></html>
EOF
{
  cat <<'EOF'
<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body { font-family: 'DejaVu Sans', sans-serif; margin: 15mm; font-size: 13px; }
.cols { column-count: 2; column-gap: 8mm; }
.line { display: flex; } .line .t { flex: 1; overflow: hidden; white-space: nowrap; }
.line .t::after { content: " . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . ."; }
.line .n { padding-left: 4px; }
</style></head><body><h1>Contents</h1><div class="cols">
EOF
  for i in $(seq 1 60); do
    printf '<div class="line"><span class="t">Section %d: notes on part %d of the guide</span><span class="n">%d</span></div>\n' "$i" "$i" $((i * 3))
  done
  echo '</div></body></html>'
} >"$gen/chromium-contents.html"
cat >"$gen/chromium-cjk.html" <<'EOF'
<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body { font-family: 'WenQuanYi Zen Hei', 'NanumGothic', sans-serif; margin: 2cm; }
th { background: #a50021; color: white; padding: 6px; } td { padding: 6px; border-bottom: 1px solid #ccc; }
.page { break-before: page; }
</style></head><body>
<h1>用户手册</h1><p>本手册介绍设备的安装与使用。请在使用前仔细阅读<span style="color:#c00000">安全须知</span>。</p>
<table><tr><th>型号</th><th>电压</th><th>功率</th></tr><tr><td>A100</td><td>220 V</td><td>1.2 kW</td></tr></table>
<div class="page"><h1 lang="ja">取扱説明書</h1><p lang="ja">本書は製品の設置と使い方を説明します。ご使用の前に<b>安全上の注意</b>をお読みください。</p>
<table lang="ja"><tr><th>品番</th><th>電圧</th><th>消費電力</th></tr><tr><td>B200</td><td>100 V</td><td>800 W</td></tr></table></div>
<div class="page"><h1 lang="ko" style="font-family:NanumGothic">사용 설명서</h1><p lang="ko" style="font-family:NanumGothic">이 설명서는 제품의 설치와 사용 방법을 설명합니다. 사용하기 전에 <b>안전 주의 사항</b>을 읽어 주십시오.</p>
<table lang="ko" style="font-family:NanumGothic"><tr><th>모델</th><th>전압</th><th>소비 전력</th></tr><tr><td>C300</td><td>220 V</td><td>1.5 kW</td></tr></table></div>
</body></html>
EOF
for h in chromium-table chromium-slides chromium-poster chromium-bookcover chromium-contents chromium-cjk; do
  chromium --headless --no-sandbox --disable-gpu --no-pdf-header-footer --user-data-dir="$gen/chrome" \
    "--print-to-pdf=$gen/$h.pdf" "file://$gen/$h.html" >/dev/null 2>&1 || true
  made "$h" "$gen/$h.pdf"
done

# ReportLab: a table whose header row is white on green, a banner title, and text placed far
# outside the page; cairo: a slide on black with a title banner; librsvg: a poster of boxes with
# white titles; Ghostscript: a form whose labels are white on filled boxes; Prawn (Asciidoctor PDF):
# a contents page and a table with a shaded header row.
cat >"$gen/draw_reportlab.py" <<'EOF'
import sys
from reportlab.lib import colors
from reportlab.platypus import Table, TableStyle
from reportlab.pdfgen import canvas
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))
c.setFillColor(colors.HexColor("#1b5e20")); c.rect(0, 762, 595, 80, stroke=0, fill=1)
c.setFillColor(colors.white); c.setFont("Helvetica-Bold", 28); c.drawString(40, 790, "Harvest Report")
c.setFillColor(colors.black); c.setFont("Helvetica", 12)
c.drawString(40, 730, "Yields by field, with the header row of the table in white on green.")
t = Table([["Field", "Crop", "Yield (t/ha)", "Rain (mm)"], ["Upper", "Wheat", "7.1", "512"],
           ["Lower", "Barley", "6.4", "498"], ["Orchard", "Apples", "21.0", "530"]], colWidths=[110] * 4)
t.setStyle(TableStyle([("BACKGROUND", (0, 0), (-1, 0), colors.HexColor("#2e7d32")),
                       ("TEXTCOLOR", (0, 0), (-1, 0), colors.white), ("FONTNAME", (0, 0), (-1, 0), "Helvetica-Bold"),
                       ("GRID", (0, 0), (-1, -1), 0.5, colors.grey)]))
t.wrapOn(c, 440, 200); t.drawOn(c, 40, 600)
c.drawString(3000, 400, "A note placed far to the right of the page")
c.drawString(40, -2000, "A note placed far below the page")
c.showPage()
c.setFont("Helvetica-Bold", 20); c.drawString(40, 780, "Contents")
for i, title in enumerate(["Fields and crops", "Weather of the season", "Yields by field", "Costs", "Outlook"]):
    y = 740 - 26 * i
    c.setFont("Helvetica", 13); c.drawString(40, y, title); c.drawRightString(555, y, str(4 + 6 * i))
c.showPage()
c.save()
EOF
$PY "$gen/draw_reportlab.py" "$gen/reportlab-harvest.pdf" && made reportlab-harvest "$gen/reportlab-harvest.pdf" ||
  echo "corpus: ReportLab failed" >&2
cat >"$gen/draw_cairo.py" <<'EOF'
import sys, cairo
s = cairo.PDFSurface(sys.argv[1], 960, 540)
c = cairo.Context(s)
c.set_source_rgb(0, 0, 0); c.paint()
c.set_source_rgb(0.75, 0.1, 0.1); c.rectangle(0, 0, 960, 90); c.fill()
c.set_source_rgb(1, 1, 1); c.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
c.set_font_size(40); c.move_to(40, 60); c.show_text("Launch Plan")
c.select_font_face("DejaVu Sans"); c.set_font_size(26)
for i, line in enumerate(["Beta opens in March", "Shops follow in May", "Support desk staffed from day one"]):
    c.move_to(60, 180 + 60 * i); c.show_text(line)
c.set_source_rgb(0.6, 0.6, 0.6); c.set_font_size(16); c.move_to(60, 500); c.show_text("Grey footnote on black")
s.show_page(); s.finish()
EOF
$PY "$gen/draw_cairo.py" "$gen/cairo-slide.pdf" && made cairo-slide "$gen/cairo-slide.pdf" || echo "corpus: cairo failed" >&2
{
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="842" height="1191"><rect width="842" height="1191" fill="#fdf6e3"/>'
  echo '<rect x="40" y="40" width="762" height="110" fill="#073642"/>'
  echo '<text x="421" y="112" font-family="DejaVu Sans" font-size="46" font-weight="bold" fill="#ffffff" text-anchor="middle">Rivers of the Plain</text>'
  y=190
  for b in "Sources:#268bd2:Snowmelt feeds the rivers in spring." "Floods:#dc322f:Every fourth year the lower valley floods." \
    "Wildlife:#859900:Otters returned to the upper reaches." "Plans:#6c71c4:New meadows will hold the water back."; do
    title=${b%%:*}
    rest=${b#*:}
    colour=${rest%%:*}
    text=${rest#*:}
    printf '<rect x="40" y="%d" width="762" height="200" fill="#ffffff" stroke="%s" stroke-width="4"/>' $y "$colour"
    printf '<rect x="40" y="%d" width="762" height="50" fill="%s"/>' $y "$colour"
    printf '<text x="60" y="%d" font-family="DejaVu Sans" font-size="30" font-weight="bold" fill="#ffffff">%s</text>' $((y + 36)) "$title"
    printf '<text x="60" y="%d" font-family="DejaVu Serif" font-size="22" fill="#202020">%s</text>\n' $((y + 110)) "$text"
    y=$((y + 230))
  done
  echo '</svg>'
} >"$gen/rsvg-poster.svg"
rsvg-convert -f pdf -o "$gen/rsvg-boxes.pdf" "$gen/rsvg-poster.svg" && made rsvg-boxes "$gen/rsvg-boxes.pdf" ||
  echo "corpus: rsvg-convert failed" >&2
cat >"$gen/form.ps" <<'EOF'
%!PS
/label { % x y text: a white label on a dark box
  3 1 roll 2 copy 0.15 0.3 0.55 setrgbcolor newpath moveto 200 0 rlineto 0 24 rlineto -200 0 rlineto closepath fill
  moveto 8 7 rmoveto 1 setgray /Helvetica-Bold findfont 14 scalefont setfont show } def
/field { % x y text: black text in a light box
  3 1 roll 2 copy 0.93 setgray newpath moveto 300 0 rlineto 0 24 rlineto -300 0 rlineto closepath fill
  moveto 8 7 rmoveto 0 setgray /Helvetica findfont 14 scalefont setfont show } def
0 setgray /Helvetica-Bold findfont 24 scalefont setfont 60 760 moveto (Application Form) show
60 700 (Name) label 270 700 (Jane Example) field
60 660 (Address) label 270 660 (12 Harbour Road) field
60 620 (Date of birth) label 270 620 (1 May 1990) field
60 580 (Reference) label 270 580 (AF-2291) field
showpage
EOF
gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -o "$gen/ghostscript-form.pdf" "$gen/form.ps" >/dev/null 2>&1 &&
  made ghostscript-form "$gen/ghostscript-form.pdf" || echo "corpus: Ghostscript failed" >&2
cat >"$gen/prawn.adoc" <<'EOF'
= Field Guide to Coastal Birds
:toc:
:toclevels: 2
:doctype: book

== Gulls and terns of the open shore

[cols="2,1,1",options="header"]
|===
|Species |Length (cm) |Seen
|Herring gull |60 |daily
|Common tern |35 |summer
|===

== Waders of the mudflats and the salt marshes

=== Oystercatchers and their nesting grounds

=== Curlews and the long-billed waders of winter

== Birds of the dunes and the shingle banks

== Seabirds that nest on the cliffs of the headland
EOF
(cd "$gen" && asciidoctor-pdf -o "$gen/prawn-guide.pdf" prawn.adoc >/dev/null 2>&1) &&
  made asciidoctor-prawn-guide "$gen/prawn-guide.pdf" || echo "corpus: Asciidoctor PDF failed" >&2

list_corpus
