#!/usr/bin/env bash
# Builds Velmor and runs it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMOR_BUILD_DIR:-$top/build}
"$top/scripts/build.sh"
exec "$build/tools/velmorctl/velmorctl" --help
