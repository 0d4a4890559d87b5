#!/usr/bin/env bash
# Builds the libFuzzer targets (AddressSanitizer and UndefinedBehaviorSanitizer,
# coverage over the whole game) in build/fuzz and fills each one's corpus
# folder from its kept inputs and the shipped files it reads. Prints the
# build folder. Used by scripts/fuzz.sh and tools/fuzz/run-long.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: the fuzzers need clang++ (with libFuzzer)" >&2
  exit 1
fi
dir="$root/build/fuzz"
jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
flags="$flags -fsanitize-ignorelist=$root/tests/fuzz/ignorelist.txt"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DARPENWELL_BUILD_FUZZERS=ON -DARPENWELL_BUILD_BENCH=OFF -DARPENWELL_WERROR=ON >/dev/null
if ! cmake --build "$dir" --target fuzzers --parallel "$jobs" >"$dir/build.log" 2>&1; then
  tail -n 60 "$dir/build.log" >&2
  echo "fuzz: the fuzzer build failed (log: $dir/build.log)" >&2
  exit 1
fi

# Seeds: the inputs kept in the tree (found faults among them) and the
# shipped files of each format.
seed() {
  local name="$1"
  shift
  mkdir -p "$dir/corpus/$name"
  if [ -d "$root/tests/fuzz/corpus/$name" ]; then
    cp "$root/tests/fuzz/corpus/$name/"* "$dir/corpus/$name/"
  fi
  local file
  for file in "$@"; do
    [ -f "$file" ] && cp "$file" "$dir/corpus/$name/"
  done
  return 0
}
shopt -s nullglob
seed PomeloDecoderFuzzer
seed ServerReplyFuzzer
seed ScoreGrammarFuzzer "$root"/res/song/a*.txt
seed CsvReaderFuzzer "$root"/res/DB/*.csv
seed GameDataXmlFuzzer
seed AppsXmlFuzzer
seed LayoutReaderFuzzer "$root"/res/csb/*.csb
seed PlistFuzzer "$root"/res/particle/*.plist "$root"/res/plist/*.plist
# Token lists for the text formats, picked up by the runners as dict/<fuzzer>.
mkdir -p "$dir/dict"
for name in GameDataXmlFuzzer AppsXmlFuzzer PlistFuzzer; do
  cp "$root/tests/fuzz/xml.dict" "$dir/dict/$name"
done
for name in ServerReplyFuzzer ScoreGrammarFuzzer LayoutReaderFuzzer; do
  cp "$root/tests/fuzz/json.dict" "$dir/dict/$name"
done
echo "$dir"
