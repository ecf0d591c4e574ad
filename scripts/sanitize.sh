#!/usr/bin/env bash
# Builds the tests that need no window with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own (build-sanitize/,
# or $VELMOR_SANITIZE_BUILD_DIR) and runs them: a memory error, a leak or
# undefined behaviour fails the test that caused it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMOR_SANITIZE_BUILD_DIR:-$top/build-sanitize}
"$top/scripts/deps.sh"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMOR_SANITIZE=ON \
    -DVELMOR_BUILD_BENCHMARKS=OFF > /dev/null
fi
# The subsystems below the windows (the windows, the shell and the embedded
# browser are left to the ordinary build).
labels='^(base|l10n|model|serial|operations|find|reports|register|velmorctl|velmor-sim)$'
cd "$build"
mapfile -t tests < <(ctest -N -L "$labels" -LE '^gui$' | sed -n 's/^ *Test *#[0-9]*: //p')
cmake --build . -j "$(nproc)" --target "${tests[@]}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$top/scripts/sanitize-leaks.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --output-on-failure -j "$(nproc)" -L "$labels" -LE '^gui$' --timeout 600 "$@"
