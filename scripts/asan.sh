#!/usr/bin/env bash
# Builds every test program with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang) in build/asan and runs them all through ctest. Any report fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "asan: clang++ is not installed; skipped"
  exit 0
fi
dir="$root/build/asan"
jobs="${ASAN_JOBS:-$(nproc)}"
# RapidJSON's own stack trips the pointer-overflow check; the fuzzers' ignore
# list keeps that library fault out, and only that.
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
flags="$flags -fsanitize-ignorelist=$root/tests/fuzz/ignorelist.txt"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DARPENWELL_BUILD_BENCH=OFF -DARPENWELL_WERROR=ON >/dev/null
if ! cmake --build "$dir" --parallel "$jobs" >"$dir/build.log" 2>&1; then
  tail -n 60 "$dir/build.log"
  echo "asan: the sanitizer build failed (log: $dir/build.log)"
  exit 1
fi
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# The OpenGL driver frees its allocations by unloading itself at exit, which
# the leak checker can only report as leaks in an unknown module; drawing
# through SDL's software renderer keeps the report about our own code.
export SDL_RENDER_DRIVER="${SDL_RENDER_DRIVER:-software}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1 ${UBSAN_OPTIONS:-}"
cd "$dir"
ctest --output-on-failure --parallel "$jobs" --timeout 900
