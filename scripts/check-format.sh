#!/usr/bin/env bash
# Fails on any C++ source of the repo that .clang-format would change, naming
# each file. Only tracked files count: build trees and npm packages stay out.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Debian 12's clang-format is version 14; other versions format differently.
format="$(command -v clang-format-14 || command -v clang-format || true)"
if [[ -z "$format" ]]; then
  echo "check-format: clang-format is not installed (scripts/packages.txt lists it)" >&2
  exit 1
fi
cd "$root"
mapfile -t sources < <(git ls-files -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.c' | grep -vE '(^|/)(third_party|node_modules)/' || true)
# One clang-format per file, in parallel; each names its file when it fails.
mapfile -t bad < <(printf '%s\0' "${sources[@]}" |
  xargs -0 -n 1 -P "$(nproc)" sh -c '"$0" --dry-run --Werror "$1" >/dev/null 2>&1 || printf "%s\n" "$1"' "$format" |
  sort)
if ((${#bad[@]})); then
  printf '%s\n' "${bad[@]}"
  echo "check-format: ${#bad[@]} of ${#sources[@]} sources are not formatted; run: $format -i FILE" >&2
  exit 1
fi
echo "check-format: ${#sources[@]} sources formatted"
