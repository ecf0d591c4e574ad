#!/usr/bin/env bash
# Regenerates every generated picture of the built-in help: the block
# diagrams, the page layout and bullets, the work file in an editor, the
# tool-bar pictures, the display messages and the window screenshots, in both
# languages. Run it after changing a window, a tool-bar picture or the display
# and commit the changed files under src/help/content.
#   scripts/make-help-pictures.sh [PART...]   PART: drawings icons display windows
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMOR_BUILD_DIR:-$top/build}
"$top/scripts/deps.sh"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target velmor-shots velmor-sim

content=$top/src/help/content
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
parts=()
for part in "$@"; do parts+=(--part "$part"); done

# The windows remember the last work file in the user's settings: give them a
# home of their own so the user's is left alone. A simulated transmitter on
# COM33 gives the port lists a port to show; it ends when its input closes.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config QT_QPA_PLATFORM=offscreen
# The help window's browser refuses to start its sandbox as root (it shows
# only the program's own pages here).
if [[ $(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
mkfifo "$work/sim.in"
"$build/tools/velmor-sim/velmor-sim" --as COM33 < "$work/sim.in" > "$work/sim.out" &
exec 3> "$work/sim.in"
trap 'exec 3>&-; wait; rm -rf "$work"' EXIT
for _ in $(seq 50); do
  [[ -s "$work/sim.out" ]] && break
  sleep 0.1
done
# Qt writes no GIF: those are drawn as PNG and converted here.
"$build/tools/velmor-shots/velmor-shots" --content "$content" --staging "$work/gif" "${parts[@]}"
if [[ -d $work/gif ]]; then
  while IFS= read -r -d '' png; do
    relative=${png#"$work/gif/"}
    gif=$content/${relative%.png}
    mkdir -p "$(dirname "$gif")"
    convert "$png" "$gif"
    echo "$gif"
  done < <(find "$work/gif" -name '*.gif.png' -print0)
fi
