#!/bin/sh
# Installs every Debian package that the build, the tests and the demo need. Idempotent, and
# quiet when everything is present. Run as root (or with sudo available).
set -eu
packages="cmake g++ make pkg-config ninja-build
  libpoppler-private-dev libpoppler-dev poppler-utils
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-urw-base35
  libpng-dev libtiff-dev libjpeg-dev libgif-dev zlib1g-dev
  libnss3-dev libnss3-tools openssl
  libgtest-dev libgmock-dev qpdf imagemagick python3 time clang-format groff-base ghostscript
  poppler-data fonts-arphic-uming fonts-wqy-zenhei fonts-ipafont-mincho
  chromium
  libreoffice-writer-nogui"
missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
echo "installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
