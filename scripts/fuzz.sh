#!/usr/bin/env bash
# Builds the fuzzers (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each for a bounded time,
# a few at once, starting from the kept inputs: every parser of outside data.
# Usage: scripts/fuzz.sh [seconds per fuzzer, default 20]
# FUZZ_JOBS sets how many run at once (default 4). Long runs: tools/fuzz/run-long.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
jobs="${FUZZ_JOBS:-4}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed; skipped"
  exit 0
fi
dir="$("$root/scripts/fuzz-build.sh" | tail -n 1)"
mapfile -t fuzzers < <(cd "$dir/tests/fuzz" && ls -1 *Fuzzer | sort)

run_one() {
  local name="$1"
  mkdir -p "$dir/artifacts/$name"
  local dict=()
  [ -f "$dir/dict/$name" ] && dict=(-dict="$dir/dict/$name")
  (cd "$dir" && "./tests/fuzz/$name" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name/" "${dict[@]}" "corpus/$name" </dev/null \
    >"$dir/last-$name.log" 2>&1) && echo 0 >"$dir/last-$name.rc" || echo 1 >"$dir/last-$name.rc"
}

for name in "${fuzzers[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  run_one "$name" &
done
wait
failed=0
for name in "${fuzzers[@]}"; do
  if [ "$(cat "$dir/last-$name.rc")" != 0 ]; then
    tail -n 60 "$dir/last-$name.log"
    echo "fuzz: $name found a fault (reproducer in $dir/artifacts/$name)"
    failed=1
    continue
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/last-$name.log")"
  cov="$(grep -oE 'cov: [0-9]+' "$dir/last-$name.log" | tail -n 1)"
  echo "fuzz: $name ${runs:-0} runs, $cov"
done
exit "$failed"
