#!/usr/bin/env bash
# The layering the build enforces: a scratch copy of the sources configures as
# it is, and fails, naming both libraries, once a library links one it may not
# use. The README's table and picture are the ones drawn from the build's table.
set -euo pipefail
top=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

copy() {
  rm -rf "$scratch/src-copy" "$scratch/build"
  mkdir "$scratch/src-copy"
  tar -C "$top" --exclude=./build --exclude=./.git --exclude='./build-*' -cf - . | tar -C "$scratch/src-copy" -xf -
}
configure() {
  cmake -S "$scratch/src-copy" -B "$scratch/build" -G Ninja -DBUILD_TESTING=OFF -DVELMOR_BUILD_BENCHMARKS=OFF \
    > "$scratch/configure.log" 2>&1
}
# case NAME FOLDER LINE EXPECTED...: LINE appended to src/FOLDER/CMakeLists.txt
# makes configuring fail with a message holding every EXPECTED text.
case_fails() {
  local name=$1 folder=$2 line=$3
  shift 3
  copy
  printf '%s\n' "$line" >> "$scratch/src-copy/src/$folder/CMakeLists.txt"
  if configure; then
    echo "FAIL: $name: the configuration went through"
    failures=$((failures + 1))
    return
  fi
  # CMake folds long messages over several lines.
  local said
  said=$(tr -s '[:space:]' ' ' < "$scratch/configure.log")
  for expected in "$@"; do
    if [[ "$said" != *"$expected"* ]]; then
      echo "FAIL: $name: the message does not say \"$expected\":"
      grep -A4 'CMake Error' "$scratch/configure.log" || tail -n 20 "$scratch/configure.log"
      failures=$((failures + 1))
      return
    fi
  done
  echo "PASS: $name"
}

copy
if configure; then
  echo "PASS: the untouched copy configures"
else
  echo "FAIL: the untouched copy does not configure:"
  tail -n 30 "$scratch/configure.log"
  failures=$((failures + 1))
fi

case_fails "the model links the shell" model 'target_link_libraries(velmor_model PRIVATE velmor_shell)' \
  "velmor_model (layer model) links velmor_shell (layer shell), a layer above it"
case_fails "the serial line links the operations" serial 'target_link_libraries(velmor_serial PUBLIC velmor_operations)' \
  "velmor_serial" "velmor_operations" "a layer above it"
case_fails "a feature links another feature" find 'target_link_libraries(velmor_find PRIVATE velmor_compare)' \
  "velmor_find (src/find) links velmor_compare (src/compare)" "does not allow"
case_fails "a feature's window links another feature's window" log/ui \
  'target_link_libraries(velmor_log_ui PRIVATE velmor_register_ui)' "velmor_log_ui" "velmor_register_ui" "does not allow"
case_fails "a library the table does not place" model \
  $'add_library(velmor_stray STATIC Parameters.cpp)\ntarget_link_libraries(velmor_stray PRIVATE velmor_options)' "velmor_stray is a library of the program that cmake/Layers.cmake does not place"

# The README shows the table and the picture drawn from it.
cmake -DOUTPUT="$scratch/layers.svg" -DMARKDOWN="$scratch/layers.md" -P "$top/cmake/DrawLayers.cmake"
if cmp -s "$scratch/layers.svg" "$top/docs/layers.svg"; then
  echo "PASS: docs/layers.svg is drawn from the table"
else
  echo "FAIL: docs/layers.svg differs from the table: cmake -DOUTPUT=docs/layers.svg -P cmake/DrawLayers.cmake"
  failures=$((failures + 1))
fi
if [[ "$(< "$top/README.md")" == *"$(< "$scratch/layers.md")"* ]]; then
  echo "PASS: the README's table is the build's"
else
  echo "FAIL: the README's layer table differs from cmake/Layers.cmake; it should read:"
  cat "$scratch/layers.md"
  failures=$((failures + 1))
fi

if ((failures)); then
  echo "$failures of the layering checks failed"
  exit 1
fi
