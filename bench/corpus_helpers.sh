# Sourced by the corpus scripts (bench/corpus.sh, bench/corpus_visible.sh), after they set OUT (the
# corpus folder) and gen (a scratch folder).

# need PACKAGE...: installs those of the packages that are not installed (as root, or with sudo).
need() {
  missing=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -n "$missing" ] || return 0
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

# take NAME SOURCE PAGES: pages of a shipped PDF (plain or gzip-compressed) as NAME.pdf
take() {
  src=$2
  case $src in
  *.gz) zcat "$src" >"$gen/in.pdf" && src=$gen/in.pdf ;;
  esac
  if [ ! -f "$src" ]; then
    echo "corpus: $2 is missing" >&2
    return 0
  fi
  qpdf --warning-exit-0 "$src" --pages "$src" "$3" -- "$OUT/$1.pdf" || echo "corpus: $2 not cut" >&2
}

# list_corpus: writes OUT/LIST.txt, a document a line: path, producer, creator.
list_corpus() {
  : >"$OUT/LIST.txt"
  for f in "$OUT"/*.pdf; do
    info=$(pdfinfo "$f" 2>/dev/null)
    producer=$(printf '%s\n' "$info" | sed -n 's/^Producer: *//p')
    creator=$(printf '%s\n' "$info" | sed -n 's/^Creator: *//p')
    printf '%s\t%s\t%s\n' "$f" "${producer:--}" "${creator:--}" >>"$OUT/LIST.txt"
  done
  echo "corpus: $(wc -l <"$OUT/LIST.txt") documents in $OUT"
}

# make_pictures: the pictures the made documents share, in gen: an asymmetric photo (photo.jpg and
# photo.png; a red block at its top left, so that a flip shows), a textured background
# (texture.jpg) and a logo with a transparent surround (logo.png).
make_pictures() {
  convert -size 480x320 gradient:'#2050a0'-'#f0e080' -fill '#d02020' -draw 'rectangle 20,20 170,110' \
    -fill '#20a040' -draw 'circle 380,250 380,200' "$gen/photo.jpg"
  convert "$gen/photo.jpg" "$gen/photo.png"
  convert -seed 7 -size 600x400 plasma:'#304060'-'#8090b0' -blur 0x2 "$gen/texture.jpg"
  convert -size 200x200 xc:none -fill '#c03030' -draw 'circle 100,100 100,12' \
    -fill '#ffffff' -draw 'rectangle 60,80 140,120' "$gen/logo.png"
}

# b64 FILE: the file in base64 on one line, for pictures inlined in made documents.
b64() { base64 -w0 "$1"; }

# made NAME PDF: the first three pages (or fewer, as many as there are) of a PDF made here.
made() {
  n=$(pdfinfo "$2" 2>/dev/null | sed -n 's/^Pages: *//p')
  if [ -z "$n" ] || [ "$n" -eq 0 ]; then
    echo "corpus: $1 was not made" >&2
    return 0
  fi
  [ "$n" -le 3 ] || n=3
  qpdf --warning-exit-0 "$2" --pages "$2" "1-$n" -- "$OUT/$1.pdf" || echo "corpus: $1 not cut" >&2
}
