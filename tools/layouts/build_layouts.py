#!/usr/bin/env python3
"""Writes every layout file (res/csb/*.csb) from the screen descriptions beside this script.

Each layout lists the sprite sheets its frames come from, found in res/plist, so that it also
draws on its own (the layout preview, a dialog opened before the sheets are loaded).

Usage: build_layouts.py [--root REPO]
"""

import argparse
import glob
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import dialogs  # noqa: E402
import game_screens  # noqa: E402
import menu_screens  # noqa: E402

FRAME_KEYS = ("frame", "normal", "pressed", "disabled", "particleFrame")


def frame_sheets(root):
    sheets = {}
    for path in sorted(glob.glob(os.path.join(root, "res", "plist", "*.plist"))):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        body = text.split("<key>frames</key>", 1)[-1].split("<key>metadata</key>", 1)[0]
        for name in re.findall(r"^        <key>([^<]+)</key>", body, re.M):
            sheets.setdefault(name, os.path.basename(path))
    return sheets


def used_frames(n, out):
    if isinstance(n, dict):
        for k, v in n.items():
            if k in FRAME_KEYS and isinstance(v, str):
                out.add(v)
            else:
                used_frames(v, out)
    elif isinstance(n, list):
        for v in n:
            used_frames(v, out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(HERE)))
    args = ap.parse_args()
    sheets = frame_sheets(args.root)
    out = os.path.join(args.root, "res", "csb")
    os.makedirs(out, exist_ok=True)
    screens = {}
    for module in (game_screens, menu_screens, dialogs):
        screens.update(module.SCREENS)
    missing = []
    for name, build in sorted(screens.items()):
        doc = build()
        frames = set()
        used_frames(doc["root"], frames)
        missing += [f"{name}: {f}" for f in sorted(frames) if f not in sheets]
        needed = sorted({sheets[f] for f in frames if f in sheets} | set(doc.get("sheets", [])))
        doc = {"version": 1, "sheets": needed, "root": doc["root"]}
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
            json.dump(doc, f, ensure_ascii=False, indent=1)
            f.write("\n")
    for m in missing:
        print("frame in no sheet:", m, file=sys.stderr)
    print(f"{len(screens)} layouts written to res/csb")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
