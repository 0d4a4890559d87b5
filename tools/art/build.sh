#!/usr/bin/env bash
# Rebuilds the sprite sheets and pictures under res/ from the SVG sources (needs rsvg-convert).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing: apt-get install librsvg2-bin" >&2; exit 1; }
python3 "$here/build.py" "$@"
