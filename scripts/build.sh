#!/usr/bin/env bash
# Configures and builds into build/<type> (default Release for play, Debug for tests).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
type="${1:-Release}"
shift || true
dir="$root/build/$(echo "$type" | tr '[:upper:]' '[:lower:]')"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DARPENWELL_WERROR=ON "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
echo "$dir"
