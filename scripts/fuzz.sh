#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 20) from its seed corpus; a crash fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${FUZZ_SECONDS:-20}"
dir="$root/build/fuzz"
CXX=clang++ cmake -S "$root/tests/fuzz" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$dir" --parallel "$(nproc)" >/dev/null
for target in json_parser; do
  corpus="$(mktemp -d)"
  cp "$root/tests/fuzz/corpus/$target/"* "$corpus/"
  echo "fuzzing $target for ${seconds}s"
  if ! "$dir/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
      -artifact_prefix="$dir/$target-" "$corpus" >"$dir/$target.log" 2>&1; then
    tail -n 40 "$dir/$target.log"
    rm -rf "$corpus"
    exit 1
  fi
  tail -n 1 "$dir/$target.log"
  rm -rf "$corpus"
done
