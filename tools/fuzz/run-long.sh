#!/usr/bin/env bash
# Long fuzzing runs: every fuzzer (or the ones named) until it has executed
# RUNS inputs or spent SECONDS_EACH, JOBS at once, each on one core. The corpus
# grows in build/fuzz/corpus/<fuzzer>; a fault's input lands in
# build/fuzz/artifacts/<fuzzer>/ (keep it in tests/fuzz/corpus/<fuzzer>/
# once fixed). Prints executions, coverage and findings per fuzzer.
# Usage: tools/fuzz/run-long.sh [fuzzer...]
#   RUNS (default 10000000), SECONDS_EACH (default 1800), JOBS (default 6)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs="${RUNS:-10000000}"
limit="${SECONDS_EACH:-1800}"
jobs="${JOBS:-6}"
dir="$("$root/scripts/fuzz-build.sh" | tail -n 1)" || exit 1
if [ "$#" -gt 0 ]; then
  fuzzers=("$@")
else
  mapfile -t fuzzers < <(cd "$dir/tests/fuzz" && ls -1 *Fuzzer | sort)
fi

run_one() {
  local name="$1"
  mkdir -p "$dir/artifacts/$name"
  local dict=()
  [ -f "$dir/dict/$name" ] && dict=(-dict="$dir/dict/$name")
  (cd "$dir" && "./tests/fuzz/$name" -runs="$runs" -max_total_time="$limit" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name/" "${dict[@]}" "corpus/$name" \
    </dev/null >"$dir/long-$name.log" 2>&1)
  echo $? >"$dir/long-$name.rc"
}

for name in "${fuzzers[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n
  done
  run_one "$name" &
done
wait

printf '%-22s %12s %8s %8s %8s %s\n' fuzzer executions seconds cov ft result
for name in "${fuzzers[@]}"; do
  log="$dir/long-$name.log"
  executed="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  took="$(grep -oE 'Done [0-9]+ runs in [0-9]+ second' "$log" | grep -oE '[0-9]+ second' | grep -oE '[0-9]+')"
  cov="$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | grep -oE '[0-9]+')"
  ft="$(grep -oE 'ft: [0-9]+' "$log" | tail -n 1 | grep -oE '[0-9]+')"
  result=clean
  [ "$(cat "$dir/long-$name.rc")" = 0 ] || result="FAULT (see $log)"
  printf '%-22s %12s %8s %8s %8s %s\n' "$name" "${executed:-?}" "${took:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
