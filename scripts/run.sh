#!/usr/bin/env bash
# Builds Velmor and runs what it can do from the command line: a simulated
# transmitter on a pseudo-terminal, its configuration downloaded into a work
# file, its process value polled.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMOR_BUILD_DIR:-$top/build}
"$top/scripts/build.sh"

sim=$build/tools/velmor-sim/velmor-sim
ctl=$build/tools/velmorctl/velmorctl
demo=$build/demo
mkdir -p "$demo"
work=$demo/transmitter.trs
rm -f "$work" "$demo/sim.out" "$demo/requests.log" "$demo/sim.in"

# The simulator runs while its standard input stays open: this script holds
# the writing end of a pipe to it, and closing it at exit ends the simulator.
mkfifo "$demo/sim.in"
"$sim" --baud 9600 --log "$demo/requests.log" < "$demo/sim.in" > "$demo/sim.out" &
sim_pid=$!
exec 3> "$demo/sim.in"
rm -f "$demo/sim.in"
trap 'exec 3>&-; wait "$sim_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [[ -s "$demo/sim.out" ]] && break
  sleep 0.1
done
port=$(head -n 1 "$demo/sim.out")
[[ -n "$port" ]] || { echo "velmor-sim did not start" >&2; exit 1; }

echo "== A simulated transmitter is on $port (9600 bit/s)."
echo "== velmorctl download $work --port $port --baud 9600"
"$ctl" download "$work" --port "$port" --baud 9600
echo "== The work file now holds the transmitter's configuration:"
cat "$work" | tr -d '\r'
echo "== The request lines the transmitter received:"
cut -f 2 "$demo/requests.log"
echo "== velmorctl pv --count 8: the process value, polled back to back"
"$ctl" pv "$work" --count 8 --port "$port" --baud 9600
echo "== More: '$ctl --help', '$sim --help'."
