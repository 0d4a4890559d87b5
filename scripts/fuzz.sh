#!/usr/bin/env bash
# Builds the fuzzers (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each for a bounded time:
# the battle-protocol decoder and the server-reply decoders.
# Usage: scripts/fuzz.sh [seconds per fuzzer, default 20]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed; skipped"
  exit 0
fi
out="$root/build/fuzz"
mkdir -p "$out/corpus"
sources=(pomelo/Package.cpp pomelo/Message.cpp pomelo/RouteDictionary.cpp pomelo/Handshake.cpp
         tests/fuzz/PomeloDecoderFuzzer.cpp)
(cd "$root" && clang++ -std=c++17 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "${sources[@]}" -o "$out/pomelo_decoder_fuzzer")

# Seeds: a handshake reply with a dictionary, then a compressed push, a
# response and a plain push, as one stream.
seed() { printf "$2" > "$out/corpus/$1"; }
seed handshake-and-data '\x07\x01\x00\x00\x3f{"code":200,"sys":{"heartbeat":3,"codeToRoute":{"1":"onPoint"}}}\x04\x00\x00\x05\x07\x00\x01{}\x04\x00\x00\x04\x04\xac\x02x\x04\x00\x00\x05\x06\x02onX'
seed kick '\x05\x00\x00\x11{"reason":"kick"}'

log="$out/last-run.log"
if ! (cd "$out" && ./pomelo_decoder_fuzzer -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus >"$log" 2>&1); then
  cat "$log"
  echo "fuzz: the decoder fuzzer found a fault (reproducer in $out)"
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" | sed 's/^/fuzz: /'

# The server-reply decoders, from their seed replies.
mkdir -p "$out/json-corpus"
cp "$root/tests/fuzz/corpus/json_parser/"* "$out/json-corpus/"
(cd "$root" && clang++ -std=c++17 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -fsanitize-ignorelist="$root/tests/fuzz/ignorelist.txt" \
  -I"$root" -I"$root/Classes" Classes/tools/parser/JsonParser.cpp Classes/tools/parser/JsonRead.cpp \
  tests/fuzz/json_parser.cpp -o "$out/json_parser_fuzzer")
log="$out/last-json-run.log"
if ! (cd "$out" && ./json_parser_fuzzer -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -print_final_stats=1 json-corpus >"$log" 2>&1); then
  cat "$log"
  echo "fuzz: the reply-decoder fuzzer found a fault (reproducer in $out)"
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" | sed 's/^/fuzz: /'
