#!/usr/bin/env python3
"""Render a song score to a WAV file with the game's piano notes, to listen to an arrangement.

Every melody and accompaniment note is mixed in at its beat, with the sample of res/pianoSound
(decoded once with sox). The tempo is the game's at start speed: one row of a part lasts
60 / baseBpm x tileBeats seconds and holds baseBeats beats of the score; --menu plays the score at
baseBpm instead, as the menu music does.

Usage: render.py [--menu] [--parts 1,2,3] [--tile-beats X] SCORE OUT.wav
(tileBeats defaults to the value in res/DB/songBasicInfo.csv; needs sox with mp3 support)
"""

import argparse
import array
import json
import os
import subprocess
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)

import validate  # noqa: E402

RATE = 22050
# Notes sound until the sample ends; cut them after this many seconds to keep the mix clear.
MAX_NOTE_SECONDS = 2.0


def tile_beats_of(stem):
    table = validate.load_tile_beats([os.path.join(REPO, "res", "DB", "songBasicInfo.csv")])
    return table.get(stem, 1.0)


class Samples:
    def __init__(self):
        self.cache = {}

    def get(self, name):
        if name not in self.cache:
            path = os.path.join(REPO, "res", "pianoSound", name + ".mp3")
            raw = subprocess.run(["sox", path, "-t", "raw", "-r", str(RATE), "-c", "1", "-b", "16",
                                  "-e", "signed-integer", "-"], check=True, capture_output=True).stdout
            pcm = array.array("h")
            pcm.frombytes(raw[: len(raw) // 2 * 2])
            self.cache[name] = pcm[: int(MAX_NOTE_SECONDS * RATE)]
        return self.cache[name]


def notes_of(score):
    """(beat, note name) of every sounding note of one score string."""
    out, t = [], 0.0
    cells = validate.parse_scores(score)
    for c in cells:
        start = t if c.beats else (out[-1][0] if out else t)
        if not c.is_rest and c.name and c.name != "empty":
            out.append((start, c.name))
        t += c.beats
    return out, t


def render(doc, tile_beats, parts, menu):
    samples = Samples()
    mix = []
    offset = 0.0
    musics = {m["id"]: m for m in doc["musics"]}
    for pid in parts:
        m = musics[pid]
        beat_seconds = 60.0 / doc["baseBpm"] * (1.0 if menu else tile_beats / m["baseBeats"])
        length = 0.0
        for k, score in enumerate(m["scores"][:2]):
            notes, beats = notes_of(score)
            length = max(length, beats * beat_seconds)
            gain = 0.6 if k == 0 else 0.35
            for beat, name in notes:
                start = int((offset + beat * beat_seconds) * RATE)
                pcm = samples.get(name)
                if len(mix) < start + len(pcm):
                    mix.extend([0.0] * (start + len(pcm) - len(mix)))
                for i, v in enumerate(pcm):
                    mix[start + i] += v * gain
        offset += length + 1.0
    peak = max(1.0, max(abs(v) for v in mix)) if mix else 1.0
    scale = min(1.0, 30000.0 / peak)
    return array.array("h", (int(v * scale) for v in mix))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("score")
    ap.add_argument("out")
    ap.add_argument("--menu", action="store_true", help="play the score at baseBpm, as the menu does")
    ap.add_argument("--parts", default="1,2,3")
    ap.add_argument("--tile-beats", type=float, default=None)
    args = ap.parse_args(argv)
    with open(args.score, encoding="utf-8") as f:
        doc = json.load(f)
    stem = os.path.splitext(os.path.basename(args.score))[0]
    tile_beats = args.tile_beats if args.tile_beats else tile_beats_of(stem)
    pcm = render(doc, tile_beats, [int(p) for p in args.parts.split(",")], args.menu)
    with wave.open(args.out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
    print(f"{args.out}: {len(pcm) / RATE:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
