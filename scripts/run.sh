#!/usr/bin/env bash
# Builds Velmor and starts the program against a simulated transmitter on
# COM9, with a demo work file that selects COM9 at 9600 bit/s. Without a
# display it runs the command-line demo instead: the simulated transmitter's
# configuration downloaded into a work file and its process value polled.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMOR_BUILD_DIR:-$top/build}
"$top/scripts/build.sh"

sim=$build/tools/velmor-sim/velmor-sim
ctl=$build/tools/velmorctl/velmorctl
velmor=$build/src/app/velmor
demo=$build/demo
mkdir -p "$demo"
rm -f "$demo/sim.out" "$demo/requests.log" "$demo/sim.in"

# The simulator runs while its standard input stays open: this script holds
# the writing end of a pipe to it, and closing it at exit ends the simulator
# (which also removes its COM9 link).
start_simulator() {
  mkfifo "$demo/sim.in"
  "$sim" --baud 9600 --log "$demo/requests.log" "$@" < "$demo/sim.in" > "$demo/sim.out" &
  sim_pid=$!
  exec 3> "$demo/sim.in"
  rm -f "$demo/sim.in"
  trap 'exec 3>&-; wait "$sim_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    [[ -s "$demo/sim.out" ]] && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  port=$(head -n 1 "$demo/sim.out" 2>/dev/null || true)
  [[ -n "$port" ]] || { echo "velmor-sim did not start" >&2; exit 1; }
}

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "== No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the program window cannot be shown."
  echo "== Running the command-line demo instead; on a desktop, run this script again to see the window."
  start_simulator
  work=$demo/transmitter.trs
  rm -f "$work"
  echo "== A simulated transmitter is on $port (9600 bit/s)."
  echo "== velmorctl download $work --port $port --baud 9600"
  "$ctl" download "$work" --port "$port" --baud 9600
  echo "== The work file now holds the transmitter's configuration:"
  tr -d '\r' < "$work"
  echo "== The request lines the transmitter received:"
  cut -f 2 "$demo/requests.log"
  echo "== velmorctl pv --count 8: the process value, polled back to back"
  "$ctl" pv "$work" --count 8 --port "$port" --baud 9600
  echo "== More: '$ctl --help', '$sim --help'."
  exit 0
fi

start_simulator --as COM9
# The demo work file: the program's defaults, the simulated transmitter's port
# and speed, the configuration window open, no version check over the network.
# The window placement is in the file too, as the program saves it: without it
# the program's first look at the windows would count as a change, and the
# first download would ask to save a file nobody edited.
work=$demo/demo.trs
rm -f "$work"
"$ctl" new "$work" > /dev/null
sed -i -e '/^CheckNewerVersion Enabled = /d' "$work"
printf 'Communication Port = COM9\r\nBaud Rate = 9600 bps\r\nConfigurationForm Open = yes\r\n' >> "$work"
printf 'MainForm Maximized = yes\r\nConfigurationForm Left = 0\r\nConfigurationForm Top = 0\r\n' >> "$work"
echo "== A simulated transmitter is on COM9 ($port, 9600 bit/s); its requests go to $demo/requests.log."
if [[ $(id -u) -eq 0 ]]; then
  # The help window's embedded browser will not start its sandbox for root.
  echo "== Running as root: the help window's browser runs without its sandbox (QTWEBENGINE_DISABLE_SANDBOX=1)."
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
echo "== Starting $velmor $work"
echo "== Try Configuration > Download from Transmitter, and Windows > Visualization with Actual Value."
"$velmor" "$work"
