#!/usr/bin/env bash
# velmorctl's bash completion, driven as bash drives it on Tab: the words of
# a command line in, the candidates out. velmorctl is the built one (its
# folder first in PATH), with a port link of the test's own.
#   tst_completion.sh COMPLETION_FILE VELMORCTL_FOLDER
set -uo pipefail
export LC_ALL=C
completion=$(realpath "$1")
export PATH=$(realpath "$2"):$PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/velmor/ports" "$work/files/sub" "$work/dev"
touch "$work/dev/ttyUSB0" "$work/dev/ttyUSB1" "$work/dev/console"
# A link to a character device is listed as COM7 (a dangling one is not).
ln -s /dev/ptmx "$XDG_CONFIG_HOME/velmor/ports/com7"
touch "$work/files/plant.trs" "$work/files/OLD.TRS" "$work/files/notes.txt"
cd "$work/files"

# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion || exit 1
# shellcheck source=/dev/null
source "$completion" || exit 1

failures=0
# expect "WORDS" "CANDIDATES": the line up to the cursor (the last word is
# the one being completed) and the sorted candidates.
expect() {
  local line=$1 wanted=$2
  read -r -a COMP_WORDS <<< "$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _velmorctl velmorctl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
  if [[ $got != "$wanted" ]]; then
    echo "FAIL: '$line' gave '$got', wanted '$wanted'"
    failures=$((failures + 1))
  else
    echo "PASS: '$line' -> '$got'"
  fi
}

expect "velmorctl " "--help --version auto certificate defaults diff download find help history new output ports pv report show upload"
expect "velmorctl history --" "--csv --export --help --register --since"
expect "velmorctl certificate 0f3a --" "--help --output --register"
expect "velmorctl d" "defaults diff download"
expect "velmorctl download " "OLD.TRS plant.trs sub"
expect "velmorctl download plant.trs --" "--baud --force --help --no-record --port --trace"
expect "velmorctl upload plant.trs --" "--backup --baud --help --no-record --only-changed --port --trace"
expect "velmorctl diff plant.trs --" "--against --baud --csv --help --no-record --port --trace"
expect "velmorctl diff plant.trs --against " "OLD.TRS plant.trs sub"
expect "velmorctl pv plant.trs --c" "--count --csv"
expect "velmorctl ports --" "--dos-names --help"
expect "velmorctl find --" "--csv --help --port"
expect "velmorctl new --" "--force --help"
expect "velmorctl download plant.trs --baud " "1200 9600"
# The machine's own serial ports come too: the bare names velmorctl gives.
ports=$(velmorctl ports --dos-names | sort | xargs)
[[ " $ports " == *" COM7 "* ]] || { echo "FAIL: velmorctl does not list the test's COM7: $ports"; exit 1; }
expect "velmorctl pv plant.trs --port " "$ports"
expect "velmorctl pv plant.trs --port com7" "COM7"
expect "velmorctl pv plant.trs --port $work/dev/tty" "$work/dev/ttyUSB0 $work/dev/ttyUSB1"
expect "velmorctl show " "OLD.TRS plant.trs sub"
expect "velmorctl report plant.trs --" "--help --output --tag"
expect "velmorctl report plant.trs -o " "sub"
expect "velmorctl ports " ""
expect "velmorctl find " ""
expect "velmorctl find --port com7" "COM7"
expect "velmorctl bogus " ""

((failures == 0))
