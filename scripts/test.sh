#!/usr/bin/env bash
# Installs what is missing, builds everything (warnings are errors) in the test
# and the play configurations and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/tools/battleserver/install"
# The game's folders stand on floors (Classes/floors.txt), and every C++
# source is formatted (ARPENWELL_CHECK_FORMAT=0 skips that check).
python3 "$root/tools/floors/check_floors.py" "$root"
python3 -m unittest discover -s "$root/tools/floors" -p 'test_*.py'
if [[ "${ARPENWELL_CHECK_FORMAT:-1}" != 0 ]]; then
  "$root/scripts/check-format.sh"
fi
dir="$("$root/scripts/build.sh" Debug | tail -n 1)"
# The players' build, made exactly as scripts/play.sh makes it, then the
# program as they start it: a first start offscreen and the real window
# under a virtual X server.
release="$("$root/scripts/build.sh" Release | tail -n 1)"
(cd "$release" && ctest --output-on-failure -L player)
# Game content: tables, texts, scores and pictures, then the checker's own tests.
python3 "$root/tools/content/check_content.py"
python3 -m unittest discover -s "$root/tools/content" -p 'test_*.py'
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# Sanitizer runs: the battle-server protocol client under ThreadSanitizer, the
# whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (ctest stays last).
"$root/scripts/tsan.sh"
"$root/scripts/asan.sh"
"$root/scripts/fuzz.sh" 20
cd "$dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
