#!/usr/bin/env bash
# README.Debian tells users about serial port permissions in the words the
# program itself uses when a port is refused: the English text of
# SerialPort_GroupAccessStr, with a port and the group dialout filled in.
#   tst_readme_debian.sh TEXT_CATALOGUE README.Debian
set -euo pipefail
catalogue=$1 readme=$2
# The first quoted line after the text's name is its English wording.
english=$(grep -A1 '^VELMOR_TEXT(SerialPort_GroupAccessStr,' "$catalogue" | tail -n 1 |
  sed -e 's/^ *"//' -e 's/",$//' -e 's/\\"/"/g')
[[ $english == *%s*%s*%s* ]] || { echo "FAIL: no text SerialPort_GroupAccessStr in $catalogue"; exit 1; }
wanted=$english
for value in COM33 dialout dialout; do wanted=${wanted/\%s/$value}; done
# Compared with the line breaks and indentation of the README folded away.
text=$(tr -s ' \n' '  ' < "$readme")
if [[ $text != *"$wanted"* ]]; then
  echo "FAIL: $readme lacks the program's words: $wanted"
  exit 1
fi
echo "PASS: $wanted"
