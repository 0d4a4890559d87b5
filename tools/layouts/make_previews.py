#!/usr/bin/env python3
"""Draws every layout with layout-preview into docs/screens/<layout>.png.

Layers and dialogs that the game shows over another screen are drawn over it, as a player sees
them: the top bar over the home and result screens, the song page inside the home screen, the
pause and continue dialogs over the board, the other dialogs over the home screen.

The pictures are kept at half the design size (360 x 640), scaled with rsvg-convert.

Usage: make_previews.py [--preview PATH_TO_layout-preview] [--root REPO]
"""

import argparse
import glob
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "art"))
import build as art  # noqa: E402  (PNG clean-up and rasterising of the art build)

HERE = os.path.dirname(os.path.abspath(__file__))
HOME = ["mainScene.csb", "topLayer.csb"]
# layout -> the layouts drawn beneath it (bottom first), and nodes of those hidden for the picture
STACKS = {
    "gameScene.csb": (["gameScene.csb"], [], ["battleFunctionNode"]),
    "mainScene.csb": (["mainScene.csb"], ["topLayer.csb"], []),
    "endScene.csb": (["endScene.csb"], ["topLayer.csb"], []),
    "songsLayer.csb": (["mainScene.csb"], ["songsLayer.csb", "topLayer.csb"], ["ListView"]),
    "pauseDialogLayer.csb": (["gameScene.csb"], ["pauseDialogLayer.csb"], ["battleFunctionNode"]),
    "continueGameDialogLayer.csb": (["gameScene.csb"], ["continueGameDialogLayer.csb"], ["battleFunctionNode"]),
    "battleWinDialogLayer.csb": (["battleScene.csb"], ["battleWinDialogLayer.csb"], []),
}
# Tiles and song rows are made by the code as it runs; the pictures of the board and of the song
# page show a few, built with the game's own frames, insets and positions.
SAMPLE_TILES = [
    {"kind": "Scale9Sprite", "name": "tile", "frame": "main_ui_block_short_1.png", "capInsets": [80, 80, 25, 61],
     "size": [176, 316], "position": [90 + 180 * col, 160 + 320 * row]}
    for col, row in ((1, 0), (3, 1), (0, 2), (2, 3))
] + [
    {"kind": "Scale9Sprite", "name": "hit", "frame": "main_ui_block_short_3.png", "capInsets": [58, 42, 61, 214],
     "size": [176, 316], "position": [630, -160 + 320]},
    {"kind": "Scale9Sprite", "name": "long", "frame": "main_ui_block_short_2.png", "capInsets": [80, 80, 25, 61],
     "size": [176, 636], "position": [270, 800]},
    {"kind": "Sprite", "name": "head", "frame": "main_ui_block_long2.png", "position": [270, 540]},
]



def sample_song_rows(root):
    """Four rows of the song table, built as the table builds them, for the song page's picture."""
    with open(os.path.join(root, "res", "DB", "songBasicInfo.csv"), encoding="utf-8") as f:
        songs = [line.rstrip("\n").split(";") for line in list(f)[1:5]]
    rows = []
    for i, song in enumerate(songs):
        y = 970 - 214 * (i + 1)
        stars = [{"kind": "Sprite", "name": f"star{k + 1}", "frame": "song_ui_icon_star2.png" if k < 3 - i % 3 else
                  "song_ui_icon_star1.png", "position": [250 + 44 * k, 44]} for k in range(3)]
        rows.append({"kind": "Node", "name": f"row{i}", "position": [0, y], "children": [
            {"kind": "ImageView", "name": "frame", "frame": "home_ui_buttom_background_3.png", "scale9": True,
             "capInsets": [20, 20, 20, 20], "size": [671, 206], "anchor": [0, 0], "position": [6.56, 0.77], "children": [
                 {"kind": "ImageView", "name": "picture", "frame": song[2], "position": [104, 103]}]},
            {"kind": "Text", "name": "slotNumText", "text": song[0], "fontSize": 34, "position": [25, 185],
             "font": "NotoSans-Regular.ttf", "textColor": [110, 110, 115, 255]},
            {"kind": "Text", "name": "nameText", "text": song[3], "fontSize": 30, "anchor": [0, 0.5], "position": [233, 143],
             "font": "NotoSans-Regular.ttf", "textColor": [93, 92, 101, 255]},
            {"kind": "Text", "name": "authorText", "text": song[4], "fontSize": 28, "anchor": [0, 0.5], "position": [233, 91],
             "font": "NotoSans-Regular.ttf", "textColor": [110, 110, 115, 255]},
            *stars,
            {"kind": "Sprite", "name": "favorite", "frame": "song_ui_icon_favorites1.png" if i == 1 else
             "song_ui_icon_favorites2.png", "position": [482, 40]},
            {"kind": "Sprite", "name": "rank", "frame": "home_ui_buttom_icon_rank.png", "position": [420, 44]},
            {"kind": "Button", "name": "playButton", "normal": "home_ui_button_2.png", "scale9": True,
             "capInsets": [24, 22, 16, 15], "size": [137, 59], "anchor": [1, 0.5], "position": [665, 47], "children": [
                 {"kind": "Text", "name": "buttonText", "text": "Play", "fontSize": 30, "position": [68, 31],
                  "font": "NotoSans-Regular.ttf"}]},
        ]})
    return rows


OVER_HOME = ["alertDialogLayer.csb", "loadingDialogLayer.csb", "auditionDialogLayer.csb", "songUnlockDialogLayer.csb",
             "levelInfoDialogLayer.csb", "levelUpDialogLayer.csb", "buyLifeDialogLayer.csb", "buyCoinsDialogLayer.csb",
             "challengeDialogLayer.csb", "dailyRewardDialogLayer.csb", "commentDialogLayer.csb"]


def load(root, name):
    with open(os.path.join(root, "res", "csb", name), encoding="utf-8") as f:
        return json.load(f)


def stacked(root, below, above, hidden):
    names = below + above
    docs = [load(root, n) for n in names]
    sheets = {s for d in docs for s in d.get("sheets", [])}
    samples = {("gameScene.csb", "gameNode"): SAMPLE_TILES}
    if "songsLayer.csb" in names:
        samples[("songsLayer.csb", "Node_tableview")] = sample_song_rows(root)
        sheets |= {"songpicture_1.plist", "main.plist"}
    children = []
    for i, (name, d) in enumerate(zip(names, docs)):
        layer = json.loads(json.dumps(d["root"]))
        for child in layer.get("children", []):
            if i < len(below) and child.get("name") in hidden:
                child["visible"] = False
            if (name, child.get("name")) in samples:
                child["children"] = samples[(name, child.get("name"))]
        children.append(layer)
    return {"version": 1, "sheets": sorted(sheets), "root": {"kind": "Node", "name": "root", "children": children}}


def half(path):
    """The preview at 360 x 640, so that the folder stays small."""
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="720" '
           f'height="1280"><image width="720" height="1280" xlink:href="{os.path.basename(path)}"/></svg>')
    with tempfile.NamedTemporaryFile("w", suffix=".svg", dir=os.path.dirname(path), delete=False) as f:
        f.write(svg)
    try:
        png = subprocess.run(["rsvg-convert", "-w", "360", "-h", "640", f.name], check=True,
                             stdout=subprocess.PIPE).stdout
    finally:
        os.remove(f.name)
    with open(path, "wb") as out:
        out.write(art.clean_png(png))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(HERE)))
    ap.add_argument("--preview")
    args = ap.parse_args()
    preview = args.preview or os.path.join(args.root, "build", "debug", "tools", "layout-preview", "layout-preview")
    out = os.path.join(args.root, "docs", "screens")
    os.makedirs(out, exist_ok=True)
    stacks = dict(STACKS)
    for name in OVER_HOME:
        stacks[name] = (HOME, [name], [])
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for path in sorted(glob.glob(os.path.join(args.root, "res", "csb", "*.csb"))):
            name = os.path.basename(path)
            source = path
            if name in stacks:
                below, above, hidden = stacks[name]
                source = os.path.join(tmp, name)
                with open(source, "w", encoding="utf-8") as f:
                    json.dump(stacked(args.root, below, above, hidden), f)
            target = os.path.join(out, name[:-len(".csb")] + ".png")
            run = subprocess.run([preview, source, "-o", target, "--resources", args.root],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if run.returncode != 0 or run.stdout.strip():
                print(f"{name}: {run.stdout.strip() or 'failed'}", file=sys.stderr)
                failed += run.returncode != 0
            if run.returncode == 0:
                half(target)
    print(f"previews written to docs/screens ({failed} failed)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
