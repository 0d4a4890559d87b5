#!/usr/bin/env bash
# Regenerates res/pianoSound (the 89 note files) and the effects and music in res/music.
# Needs the Debian packages fluidsynth, fluid-soundfont-gm, sox and lame (see README.md).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
soundfont="${SOUNDFONT:-/usr/share/sounds/sf2/FluidR3_GM.sf2}"
for tool in fluidsynth sox lame python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install fluidsynth sox lame python3" >&2; exit 1; }
done
[[ -f "$soundfont" ]] || { echo "missing $soundfont: apt-get install fluid-soundfont-gm" >&2; exit 1; }
# Every output is rewritten; stale files of an older design must not linger.
rm -f "$root"/res/pianoSound/*.mp3
for name in button_click end_get_star end_new_record end_score_appear end_upgrade game_bonus_time \
            home_bg level_select_bg; do
  rm -f "$root/res/music/$name.mp3"
done
PYTHONDONTWRITEBYTECODE=1 python3 "$here/make_sounds.py" "$soundfont" "$root/res"
