#!/usr/bin/env python3
"""Rasterise the art and pack it: sprite sheets (PNG + plist) under res/plist, loose textures under
res/texture, particle pictures under res/particle.

Frames come from tools/art/sheets/<sheet>/<name>.svg (frame "<name>.png") and from the generated
families: country flags from res/DB/country.csv, song pictures from res/DB/songBasicInfo.csv, the
48 chat emotions. Every sheet is drawn by one rsvg-convert run over an SVG that places the frames
side by side; the PNG keeps only its image chunks, so a rebuild gives the same bytes.

Usage: build.py [--root REPO] [--only SHEET ...]
"""

import argparse
import csv
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import emotions  # noqa: E402
import flags  # noqa: E402
import songpictures  # noqa: E402

# The twelve sheets the loading screen loads, plus its own.
SHEETS = ["avatar", "battle", "emotion_material", "endlayer", "game", "main", "more_game_material", "setting",
          "songpicture_1", "songpicture_2", "common", "country_material", "loading"]
SHEET_WIDTH = {"songpicture_1": 2048, "songpicture_2": 2048}
PAD = 2
FIRST_SHEET_SONGS = 66
# Frames some screens name beside the table's pictures: (frame, the song title whose design it shares).
EXTRA_PICTURES = [("picture_Little Star.png", "Twinkle, Twinkle, Little Star")]
KEEP_CHUNKS = {b"IHDR", b"PLTE", b"tRNS", b"IDAT", b"IEND"}


def svg_size(text):
    m = re.search(r'<svg\b[^>]*\bwidth="([\d.]+)"[^>]*\bheight="([\d.]+)"', text)
    if not m:
        raise ValueError("an SVG without width and height")
    return int(round(float(m.group(1)))), int(round(float(m.group(2))))


def read_table(root, name):
    with open(os.path.join(root, "res", "DB", name), encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f, delimiter=";"))
    return rows[1:]


def sheet_frames(root, sheet):
    """{frame name: svg text} of one sheet."""
    frames = {}
    folder = os.path.join(HERE, "sheets", sheet)
    if os.path.isdir(folder):
        for f in sorted(os.listdir(folder)):
            if f.endswith(".svg"):
                with open(os.path.join(folder, f), encoding="utf-8") as fh:
                    frames[f[:-4] + ".png"] = fh.read()
    if sheet == "country_material":
        for row in read_table(root, "country.csv"):
            frames["country_flag%02d.png" % int(row[1])] = flags.flag_svg(row[3])
    if sheet == "emotion_material":
        for n in range(1, 49):
            frames[f"emotion_{n}.png"] = emotions.emotion_svg(n)
    if sheet in ("songpicture_1", "songpicture_2"):
        songs = read_table(root, "songBasicInfo.csv")
        part = songs[:FIRST_SHEET_SONGS] if sheet == "songpicture_1" else songs[FIRST_SHEET_SONGS:]
        for row in part:
            frames[row[2]] = songpictures.picture_svg(row[3])
        if sheet == "songpicture_1":
            for frame, title in EXTRA_PICTURES:
                frames[frame] = songpictures.picture_svg(title)
    return frames


def sheet_width(sizes):
    """The smallest power of two, up to 1024, that holds the widest frame and about a square of them all."""
    area = sum((w + PAD) * (h + PAD) for w, h in sizes.values())
    need = max(max(w for w, _ in sizes.values()) + 2 * PAD, int(area ** 0.5 * 1.15))
    width = 64
    while width < need and width < 1024:
        width *= 2
    return width


def pack(sizes, width):
    """Shelf packing, tallest first. Returns ({name: (x, y)}, height)."""
    order = sorted(sizes, key=lambda n: (-sizes[n][1], -sizes[n][0], n))
    places, x, y, shelf = {}, PAD, PAD, 0
    for name in order:
        w, h = sizes[name]
        if w + 2 * PAD > width:
            raise ValueError(f"frame {name} is wider than its sheet")
        if x + w + PAD > width:
            x, y, shelf = PAD, y + shelf + PAD, 0
        places[name] = (x, y)
        x += w + PAD
        shelf = max(shelf, h)
    height = y + shelf + PAD
    return places, (height + 3) // 4 * 4


def nest(text, prefix, x, y):
    """The frame's SVG as a nested element at (x, y), with its ids made unique in the sheet."""
    text = re.sub(r"<\?xml[^>]*\?>", "", text).strip()
    text = re.sub(r'\bid="([^"]+)"', lambda m: f'id="{prefix}{m.group(1)}"', text)
    text = re.sub(r"url\(#([^)]+)\)", lambda m: f"url(#{prefix}{m.group(1)})", text)
    text = re.sub(r'href="#([^"]+)"', lambda m: f'href="#{prefix}{m.group(1)}"', text)
    return re.sub(r"<svg\b", f'<svg x="{x}" y="{y}"', text, count=1)


def clean_png(data):
    """Only the image chunks, so the file carries no time stamp or tool text."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("rsvg-convert gave no PNG")
    out, pos = [data[:8]], 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos:pos + 12 + length]
        if kind in KEEP_CHUNKS:
            out.append(chunk)
        pos += 12 + length
    return b"".join(out)


def rasterise(svg_text, width, height):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "art.svg")
        with open(path, "w", encoding="utf-8") as f:
            f.write(svg_text)
        png = subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), path],
                             check=True, stdout=subprocess.PIPE).stdout
    return clean_png(png)


def plist_text(texture, width, height, frames, places):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<dict>", "    <key>frames</key>", "    <dict>"]
    for name in sorted(frames):
        (x, y), (w, h) = places[name], frames[name]
        esc = name.replace("&", "&amp;").replace("<", "&lt;")
        lines += [f"        <key>{esc}</key>", "        <dict>",
                  f"            <key>frame</key><string>{{{{{x},{y}}},{{{w},{h}}}}}</string>",
                  "            <key>offset</key><string>{0,0}</string>",
                  "            <key>rotated</key><false/>",
                  f"            <key>sourceColorRect</key><string>{{{{0,0}},{{{w},{h}}}}}</string>",
                  f"            <key>sourceSize</key><string>{{{w},{h}}}</string>", "        </dict>"]
    lines += ["    </dict>", "    <key>metadata</key>", "    <dict>",
              "        <key>format</key><integer>2</integer>",
              f"        <key>size</key><string>{{{width},{height}}}</string>",
              f"        <key>textureFileName</key><string>{texture}</string>", "    </dict>", "</dict>", "</plist>", ""]
    return "\n".join(lines)


def build_sheet(root, sheet):
    frames = sheet_frames(root, sheet)
    sizes = {n: svg_size(t) for n, t in frames.items()}
    width = SHEET_WIDTH.get(sheet) or sheet_width(sizes)
    places, height = pack(sizes, width)
    body = "".join(nest(frames[n], f"f{i}_", *places[n]) for i, n in enumerate(sorted(frames)))
    svg_text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
                f'viewBox="0 0 {width} {height}">{body}</svg>')
    out = os.path.join(root, "res", "plist")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, sheet + ".png"), "wb") as f:
        f.write(rasterise(svg_text, width, height))
    with open(os.path.join(out, sheet + ".plist"), "w", encoding="utf-8", newline="\n") as f:
        f.write(plist_text(sheet + ".png", width, height, sizes, places))
    print(f"{sheet}: {len(frames)} frames, {width} x {height}")


def build_loose(root, folder, target):
    src = os.path.join(HERE, folder)
    out = os.path.join(root, "res", target)
    os.makedirs(out, exist_ok=True)
    for f in sorted(os.listdir(src)):
        if f.endswith(".svg"):
            with open(os.path.join(src, f), encoding="utf-8") as fh:
                text = fh.read()
            w, h = svg_size(text)
            with open(os.path.join(out, f[:-4] + ".png"), "wb") as fh:
                fh.write(rasterise(text, w, h))
    print(f"{target}: loose pictures from tools/art/{folder}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(HERE)))
    ap.add_argument("--only", nargs="*", help="sheets to build (default: all, and the loose pictures)")
    args = ap.parse_args()
    for sheet in args.only or SHEETS:
        build_sheet(args.root, sheet)
    if not args.only:
        build_loose(args.root, "textures", "texture")
        build_loose(args.root, "particle", "particle")


if __name__ == "__main__":
    main()
