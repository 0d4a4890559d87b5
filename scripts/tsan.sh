#!/usr/bin/env bash
# Builds the protocol client's tests with ThreadSanitizer (clang) in build/tsan
# and runs them: the client's network thread against the test threads.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "tsan: clang++ is not installed; skipped"
  exit 0
fi
dir="$root/build/tsan"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DARPENWELL_BUILD_BENCH=OFF -DARPENWELL_WERROR=OFF >/dev/null
mkdir -p "$dir"
if ! cmake --build "$dir" --target pomelo_tests --parallel "$(nproc)" >"$dir/build.log" 2>&1; then
  tail -n 60 "$dir/build.log"
  echo "tsan: the ThreadSanitizer build failed (log: $dir/build.log)"
  exit 1
fi
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  "$dir/tests/pomelo_tests" --gtest_brief=1
