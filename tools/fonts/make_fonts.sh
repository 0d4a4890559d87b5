#!/usr/bin/env bash
# Regenerates the subset fonts in res/fonts from the Debian Noto packages.
# Needs python3-fonttools, fonts-noto-core and fonts-noto-cjk (see README.md).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# Debian's interpreter, where python3-fonttools lives (a python3 earlier on PATH may lack it).
python=/usr/bin/python3
"$python" -c 'import fontTools' 2>/dev/null || { echo "missing fontTools: apt-get install python3-fonttools" >&2; exit 1; }
for f in /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf /usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf; do
  [[ -f "$f" ]] || { echo "missing $f: apt-get install fonts-noto-core" >&2; exit 1; }
done
[[ -f /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc ]] \
  || { echo "missing Noto Sans CJK: apt-get install fonts-noto-cjk" >&2; exit 1; }
PYTHONDONTWRITEBYTECODE=1 "$python" "$here/make_fonts.py" "$root/res/fonts" "$root/res/licenses/Noto-OFL-1.1.txt"
