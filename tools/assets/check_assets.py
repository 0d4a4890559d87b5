#!/usr/bin/env python3
"""Check that every asset the game names exists and fits.

Fails (exit status 1, one line per problem) on:
- a sprite frame, texture, sheet, particle file, layout, sound or font named by a string literal
  in the game's code (Classes/) that is neither a file under res/ nor a frame of a sheet;
  names built with a format ("avatar_%d.png") are expanded from name_patterns.txt;
- a frame, picture file, font, sheet or particle file named by a layout (res/csb), or a frame or
  picture named by a particle file, that does not exist;
- a sheet whose texture is missing or whose frames lie outside its texture, or a frame name given
  by two sheets;
- a node path listed in required_paths.txt that is missing from its layout or is of another kind
  (or, listed as absent, is there);
- a node path looked up with a literal in the code (getChildByPath / getChildByName) that no node
  of the layouts loaded by the same source file has, or whose kind does not fit the lookup's type;
- a font named by the language table (res/DB/language.csv, its font row) that is not under res/;
- with --sound-check PROGRAM: a sound named by the code that the game's decoder cannot decode.

Usage: check_assets.py [--root REPO] [--sound-check PATH_TO_sound_check]
"""

import argparse
import glob
import json
import os
import re
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Layout kinds, and the kinds each accepts (a kind accepts itself and its subclasses).
SUBKINDS = {
    "Node": None,  # anything
    "Widget": {"Panel", "Button", "Text", "CountingText", "ImageView", "LoadingBar", "ScrollView", "ListView"},
    "Layout": {"Panel", "ScrollView", "ListView"},
    "Panel": {"Panel", "ScrollView", "ListView"},
    "ScrollView": {"ScrollView", "ListView"},
    "Text": {"Text", "CountingText"},
}
# C++ lookup types and the layout kinds they fit.
CPP_TYPES = {"Node": "Node", "Widget": "Widget", "Layout": "Layout", "Text": "Text", "CountingText": "CountingText",
             "Button": "Button", "ImageView": "ImageView", "LoadingBar": "LoadingBar", "ScrollView": "ScrollView",
             "ListView": "ListView", "Sprite": "Sprite", "Scale9Sprite": "Scale9Sprite", "Label": "Label",
             "ParticleSystem": "ParticleSystem"}
ASSET_EXTENSIONS = (".png", ".plist", ".csb", ".mp3", ".ttf", ".otf")
FRAME_KEYS = ("frame", "normal", "pressed", "disabled", "particleFrame")
FILE_KEYS = ("file", "normalFile", "pressedFile", "disabledFile")


class Report:
    def __init__(self):
        self.problems = []

    def error(self, where, text):
        self.problems.append(f"{where}: {text}")


def accepts(wanted, kind):
    if wanted == kind:
        return True
    sub = SUBKINDS.get(wanted, set())
    return sub is None or kind in sub


# ---- what res/ holds -----------------------------------------------------------

def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def plist_frames(text):
    """[(name, x, y, w, h)] and the texture name of a sheet plist (our sheets' layout)."""
    body = text.split("<key>frames</key>", 1)[-1].split("<key>metadata</key>", 1)[0]
    frames = []
    for m in re.finditer(r"<key>([^<]+)</key>\s*<dict>(.*?)</dict>", body, re.S):
        rect = re.search(r"<key>frame</key>\s*<string>\{\{(-?[\d.]+),(-?[\d.]+)\},\{(-?[\d.]+),(-?[\d.]+)\}\}</string>", m.group(2))
        name = m.group(1).replace("&lt;", "<").replace("&amp;", "&")
        frames.append((name,) + (tuple(float(v) for v in rect.groups()) if rect else (None,) * 4))
    texture = re.search(r"<key>textureFileName</key>\s*<string>([^<]+)</string>", text)
    return frames, texture.group(1) if texture else None


class Resources:
    def __init__(self, root, report):
        self.root = root
        self.res = os.path.join(root, "res")
        self.files = {}  # base name and path below res/ -> full path
        for dirpath, _, names in os.walk(self.res):
            for n in names:
                full = os.path.join(dirpath, n)
                self.files.setdefault(n, full)
                self.files.setdefault(os.path.relpath(full, self.res).replace(os.sep, "/"), full)
        self.frames = {}  # frame name -> sheet
        for path in sorted(glob.glob(os.path.join(self.res, "plist", "*.plist"))):
            self._read_sheet(path, report)

    def _read_sheet(self, path, report):
        where = os.path.relpath(path, self.root)
        with open(path, encoding="utf-8", errors="replace") as f:
            frames, texture = plist_frames(f.read())
        texture = texture or os.path.basename(path)[:-len(".plist")] + ".png"
        tex_path = os.path.join(os.path.dirname(path), texture)
        size = png_size(tex_path) if os.path.exists(tex_path) else None
        if size is None:
            report.error(where, f"texture {texture!r} is missing or not a PNG")
        for name, x, y, w, h in frames:
            if x is None:
                report.error(where, f"frame {name!r} has no readable rectangle")
            elif size and (x < 0 or y < 0 or x + w > size[0] or y + h > size[1]):
                report.error(where, f"frame {name!r} lies outside its {size[0]} x {size[1]} texture")
            if name in self.frames:
                report.error(where, f"frame {name!r} is also in {self.frames[name]}")
            else:
                self.frames[name] = os.path.basename(path)

    def has_file(self, name):
        return name in self.files

    def has_image(self, name):
        return name in self.frames or name in self.files


# ---- names in the code ----------------------------------------------------------

def strip_comments(src):
    src = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), src, flags=re.S)
    return re.sub(r"//[^\n]*", "", src)


def cpp_sources(root):
    for path in sorted(glob.glob(os.path.join(root, "Classes", "**", "*.*"), recursive=True)):
        if path.endswith((".cpp", ".h")):
            with open(path, encoding="utf-8", errors="replace") as f:
                yield path, strip_comments(f.read())


def read_patterns(path):
    """{format: [values]} from name_patterns.txt; a value list of "runtime" means not shipped."""
    patterns = {}
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fmt, _, spec = line.partition(" ")
            spec = spec.strip()
            if spec == "runtime":
                patterns[fmt] = None
            elif re.fullmatch(r"\d+\.\.\d+", spec):
                a, b = (int(v) for v in spec.split(".."))
                patterns[fmt] = list(range(a, b + 1))
            else:
                raise ValueError(f"{path}:{n}: expected 'FORMAT A..B' or 'FORMAT runtime'")
    return patterns


def country_flags(root):
    flags = []
    path = os.path.join(root, "res", "DB", "country.csv")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in list(f)[1:]:
                cells = line.rstrip("\n").split(";")
                if len(cells) > 1 and cells[1].strip().isdigit():
                    flags.append(int(cells[1]))
    return flags


def expand(name, patterns, root):
    """The concrete names of a literal; None when it is made at run time."""
    if "%" not in name:
        return [name]
    if name not in patterns:
        return []
    values = patterns[name]
    if values is None:
        return None
    if name.startswith("country_flag"):
        values = country_flags(root)
    return [name % v for v in values]


def code_names(root, patterns, report):
    """[(asset name, where)] named by string literals in the code."""
    found = []
    for path, src in cpp_sources(root):
        rel = os.path.relpath(path, root)
        for m in re.finditer(r'"((?:[^"\\\n]|\\.)*)"', src):
            lit = m.group(1)
            if not lit.endswith(ASSET_EXTENSIONS) or lit.startswith(".") or "<" in lit:
                continue
            line = src.count("\n", 0, m.start()) + 1
            names = expand(lit, patterns, root)
            if names is None:
                continue
            if not names:
                report.error(f"{rel}:{line}", f"name format {lit!r} is not in tools/assets/name_patterns.txt")
            found += [(n, f"{rel}:{line}") for n in names]
    return found


def check_named(res, names, report):
    for name, where in names:
        if name.endswith(".png"):
            ok = res.has_image(name)
        else:
            ok = res.has_file(name)
        if not ok:
            report.error(where, f"{name!r} is not under res/" + (" nor a sprite frame" if name.endswith(".png") else ""))


def table_fonts(root):
    """The font files of the language table's font row (the row whose second cell is "font")."""
    path = os.path.join(root, "res", "DB", "language.csv")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split(";")
            if len(cells) > 2 and cells[1] == "font":
                return sorted({c for c in cells[2:] if c} | ({cells[0]} if cells[0] else set()))
    return []


# ---- layouts and particles --------------------------------------------------------

def load_layouts(root, report):
    layouts = {}
    for path in sorted(glob.glob(os.path.join(root, "res", "csb", "*.csb"))):
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            report.error(os.path.relpath(path, root), f"not a readable layout: {e}")
            continue
        root_node = doc.get("root", doc) if isinstance(doc, dict) else None
        if not isinstance(root_node, dict):
            report.error(os.path.relpath(path, root), "no root node")
            continue
        layouts[os.path.basename(path)] = (doc, root_node)
    return layouts


def walk(node, path=""):
    """(path from the root, node) of every node below `node`."""
    for child in node.get("children", []) or []:
        if isinstance(child, dict):
            p = f"{path}/{child.get('name', '')}" if path else child.get("name", "")
            yield p, child
            yield from walk(child, p)


def find(node, path):
    for part in path.split("/"):
        node = next((c for c in node.get("children", []) or [] if isinstance(c, dict) and c.get("name") == part), None)
        if node is None:
            return None
    return node


def check_layout_refs(res, layouts, report):
    for name, (doc, root_node) in layouts.items():
        where = f"res/csb/{name}"
        for sheet in doc.get("sheets", []) if isinstance(doc, dict) else []:
            if not res.has_file(sheet):
                report.error(where, f"sheet {sheet!r} is not under res/")
        for path, node in [("", root_node)] + list(walk(root_node)):
            at = f"{where} {path or '(root)'}"
            for key in FRAME_KEYS:
                if isinstance(node.get(key), str) and node[key] and not res.has_image(node[key]):
                    report.error(at, f"frame {node[key]!r} is in no sheet")
            for key in FILE_KEYS:
                if isinstance(node.get(key), str) and node[key] and not res.has_file(node[key]):
                    report.error(at, f"file {node[key]!r} is not under res/")
            fonts = [node.get("font")] + [(node.get("title") or {}).get("font") if isinstance(node.get("title"), dict) else None]
            for font in fonts:
                if isinstance(font, str) and font and not res.has_file(font):
                    report.error(at, f"font {font!r} is not under res/")


def check_particles(res, report):
    for path in sorted(glob.glob(os.path.join(res.res, "particle", "*.plist"))):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        where = os.path.relpath(path, res.root)
        frame = re.search(r"<key>spriteFrameName</key>\s*<string>([^<]*)</string>", text)
        texture = re.search(r"<key>textureFileName</key>\s*<string>([^<]*)</string>", text)
        if frame and not res.has_image(frame.group(1)):
            report.error(where, f"sprite frame {frame.group(1)!r} is in no sheet")
        if texture and not res.has_file(texture.group(1)):
            report.error(where, f"texture {texture.group(1)!r} is not under res/")
        if not frame and not texture:
            report.error(where, "names no picture for its particles")


# ---- node paths -------------------------------------------------------------------

def read_required(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if line:
                parts = line.split()
                if len(parts) != 3:
                    raise ValueError(f"{path}:{n}: expected 'LAYOUT PATH KIND'")
                rows.append((n, *parts))
    return rows


def check_required(layouts, rows, report):
    for n, layout, path, kind in rows:
        where = f"tools/assets/required_paths.txt:{n}"
        if layout not in layouts:
            report.error(where, f"layout {layout!r} is not in res/csb")
            continue
        node = find(layouts[layout][1], path)
        if kind == "absent":
            if node is not None:
                report.error(where, f"{layout} must not have a node {path!r}")
        elif node is None:
            report.error(where, f"{layout} has no node {path!r}")
        elif not accepts(kind, node.get("kind", "Node")):
            report.error(where, f"{layout} {path!r} is a {node.get('kind', 'Node')}, not a {kind}")


LOOKUP = re.compile(r'getChildBy(?:Path|Name)\s*(?:<\s*(?:engine::)?(\w+)\s*>)?\s*\(\s*"([^"]+)"\s*\)')
CREATE = re.compile(r'createNode\s*\(\s*"([^"]+\.csb)"\s*\)')


def check_code_lookups(layouts, report, root):
    for path, src in cpp_sources(root):
        rel = os.path.relpath(path, root)
        loaded = [m.group(1) for m in CREATE.finditer(src)]
        if not loaded:
            continue
        trees = [layouts[l][1] for l in loaded if l in layouts]
        for l in loaded:
            if l not in layouts:
                report.error(rel, f"loads {l!r}, which is not in res/csb")
        if not trees:
            continue
        for m in LOOKUP.finditer(src):
            cpp_type, lookup = m.group(1) or "Node", m.group(2)
            line = src.count("\n", 0, m.start()) + 1
            wanted = CPP_TYPES.get(cpp_type, "Node")
            # The lookup may start at the root or at any node of the layout.
            hits = [n for t in trees for base in [t] + [n for _, n in walk(t)] for n in [find(base, lookup)] if n]
            if not hits:
                report.error(f"{rel}:{line}", f"no node {lookup!r} in {', '.join(loaded)}")
            elif not any(accepts(wanted, h.get("kind", "Node")) for h in hits):
                kinds = sorted({h.get("kind", "Node") for h in hits})
                report.error(f"{rel}:{line}", f"{lookup!r} is a {'/'.join(kinds)}, looked up as {cpp_type}")


# ---- sounds ------------------------------------------------------------------------

def check_sounds(res, names, program, report):
    files = sorted({res.files[n] for n, _ in names if n.endswith(".mp3") and n in res.files})
    if not files:
        return
    args = [program]
    for silent in ("empty.mp3",):
        args += ["--silent", silent]
    args += ["--loop", "end_score_appear.mp3"]
    run = subprocess.run(args + files, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    if run.returncode != 0:
        for line in run.stdout.splitlines():
            if line.strip():
                report.error("sounds", line.strip())
        if not run.stdout.strip():
            report.error("sounds", f"{program} failed with status {run.returncode}")


def main(argv=None):
    ap = argparse.ArgumentParser(description="Check that every asset the game names exists and fits.")
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(HERE)))
    ap.add_argument("--sound-check", help="the sound_check program (tools/soundcheck) to decode the sounds with")
    args = ap.parse_args(argv)
    report = Report()
    res = Resources(args.root, report)
    names = code_names(args.root, read_patterns(os.path.join(HERE, "name_patterns.txt")), report)
    check_named(res, names, report)
    check_named(res, [(font, "res/DB/language.csv") for font in table_fonts(args.root)], report)
    layouts = load_layouts(args.root, report)
    check_layout_refs(res, layouts, report)
    check_particles(res, report)
    check_required(layouts, read_required(os.path.join(HERE, "required_paths.txt")), report)
    check_code_lookups(layouts, report, args.root)
    if args.sound_check:
        check_sounds(res, names, args.sound_check, report)
    for p in report.problems:
        print("error:", p)
    print(f"asset check: {len(report.problems)} problems" if report.problems else
          f"asset check: no problems ({len(names)} names in the code, {len(layouts)} layouts, {len(res.frames)} frames)")
    return 1 if report.problems else 0


if __name__ == "__main__":
    sys.exit(main())
