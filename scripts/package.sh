#!/usr/bin/env bash
# Builds the Debian package velmor_<version>_<arch>.deb from the build folder
# (build/, or $VELMOR_BUILD_DIR), so that it holds the binaries the test suite
# runs on, and checks it with lintian. The last line printed is the package's
# path. Install it with: sudo apt-get install ./velmor_<version>_<arch>.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMOR_BUILD_DIR:-$top/build}
"$top/scripts/build.sh"

rm -rf "$build/package"
# CPack's own progress to standard error: the last line on standard output is
# the package.
(cd "$build" && cpack -G DEB) >&2
debs=("$build"/package/velmor_*.deb)
deb=${debs[0]}

appstreamcli validate --no-net "$build/packaging/bg.velmor.velmor.metainfo.xml" >&2
# Errors fail the build; warnings are shown.
lintian --fail-on error --display-level '>=warning' "$deb" >&2
echo "$deb"
