#!/usr/bin/env python3
"""Write tools/content/catalogue-a.csv from tools/songs/sources.csv (play order, titles,
composers, origins) and the tunes (tile beats and tempo, which set the speed step)."""

import os
import sys

import arrange

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(HERE, "sources.csv")
CATALOGUE = os.path.join(arrange.REPO, "tools", "content", "catalogue-a.csv")


def speed_step(tiles_per_second, index):
    # about a tenth of the start speed, growing a little with the song's place in the list
    return round(30 * tiles_per_second + 0.5 * index)


def main():
    with open(SOURCES, encoding="utf-8") as f:
        rows = [line.split(";") for line in f.read().splitlines()[1:] if line]
    out = ["index;stem;title;composer;origin;tileBeats;speedStep"]
    for index, (stem, title, composer, origin) in enumerate(rows):
        tune = arrange.Tune(os.path.join(arrange.TUNES, stem + ".abc"))
        tiles_per_second = tune.bpm / 60.0 / float(tune.tile)
        out.append(f"{index};{stem};{title};{composer};{origin};{float(tune.tile):g};"
                   f"{speed_step(tiles_per_second, index)}")
    with open(CATALOGUE, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    print(f"{len(rows)} songs written to {CATALOGUE}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
