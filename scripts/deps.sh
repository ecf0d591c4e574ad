#!/usr/bin/env bash
# Installs the Debian 12 packages Velmor needs to build, test and run.
# Idempotent: when everything is present it only asks dpkg and returns.
set -euo pipefail

PACKAGES=(
  # tool chain
  g++ cmake ninja-build pkg-config
  # Qt 6 and the libraries the program links
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-serialport-dev qt6-svg-dev
  # the SVG icon engine that draws the tool-bar pictures at any scaling
  libqt6svg6
  qt6-webengine-dev qt6-webengine-dev-tools libgl-dev libcpp-httplib-dev
  # the help's local HTTP server (the package's dependency on the library is
  # read from the program)
  libmicrohttpd-dev
  # the toolkit's own texts (standard buttons, file dialogs) in Bulgarian
  qt6-translations-l10n
  # the device register: this computer's SQLite file and a plant's shared
  # PostgreSQL server (whose server programs the tests start themselves)
  libqt6sql6-sqlite libqt6sql6-psql postgresql
  # fonts with Cyrillic glyphs, a display for the program and for screenshots
  fonts-dejavu-core xvfb xauth
  # the start-up benchmark watches windows appear on the X display
  libxcb1-dev
  # the help's GIF pictures (scripts/make-help-pictures.sh) and the window
  # icon, drawn from its SVG when the program is built (rsvg-convert, below)
  imagemagick
  # the certificates' and reports' PDF files read back as text and pictures
  # by their tests (pdftotext, pdffonts, pdftoppm)
  poppler-utils
  # the Debian package (scripts/package.sh): its dependencies read from the
  # binaries, its icons drawn from the SVG, its checks; the manual pages and
  # completion the package installs, looked up and tried as a user would
  dpkg-dev librsvg2-bin lintian appstream man-db bash-completion
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
SUDO=()
if [[ $(id -u) -ne 0 ]]; then SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
