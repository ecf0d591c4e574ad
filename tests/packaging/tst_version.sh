#!/usr/bin/env bash
# velmor answers --version and --help on a terminal without any display, as a
# package's scripts and a person over ssh call it; a bad command line still
# fails with the usage.
#   tst_version.sh VELMOR VERSION
set -euo pipefail
velmor=$1 version=$2
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
out=$("$velmor" --version)
[[ $out == "Velmor $version" ]] || { echo "FAIL: --version printed '$out'"; exit 1; }
"$velmor" --help | grep -q 'FILE.trs' || { echo "FAIL: --help lacks the usage"; exit 1; }
if "$velmor" one.trs two.trs > /dev/null 2>&1; then
  echo "FAIL: two work files were accepted"; exit 1
fi
echo "PASS: $out"
