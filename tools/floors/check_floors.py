#!/usr/bin/env python3
"""Checks that the game's folders stand on floors: every include of Classes/
points to its own floor or a lower one (the order of Classes/floors.txt), no
two folders include each other, and no data floor includes a screen.

Usage: check_floors.py [REPO] [--graph]
  --graph  also prints every folder-to-folder include with its count.
Exit status 1 on any violation, with one line per offending include.
"""
import collections
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp")
KINDS = ("data", "services", "screens", "launch")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


class Floors:
    def __init__(self, names, kinds):
        self.names = names
        self.kinds = kinds
        self.level = {name: i for i, name in enumerate(names)}


def read_floors(path):
    names, kinds, errors = [], {}, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split(None, 2)
            if len(fields) < 2 or fields[1] not in KINDS:
                errors.append(f"{path}:{number}: expected 'folder kind description', kind one of {', '.join(KINDS)}")
                continue
            if fields[0] in kinds:
                errors.append(f"{path}:{number}: folder {fields[0]} is listed twice")
                continue
            names.append(fields[0])
            kinds[fields[0]] = fields[1]
    return Floors(names, kinds), errors


def game_sources(classes):
    for folder, dirs, files in os.walk(classes):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), classes).replace(os.sep, "/")


def strip_comments(text):
    # Block comments become blank lines, so line numbers stay right.
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def includes(classes, source):
    with open(os.path.join(classes, source), encoding="utf-8") as f:
        text = strip_comments(f.read())
    for match in INCLUDE.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        yield line, match.group(1)


def resolve(classes, source, target):
    """The included file relative to Classes/, or None when it is outside the game."""
    beside = os.path.normpath(os.path.join(os.path.dirname(source), target)).replace(os.sep, "/")
    for candidate in (target, beside):
        if not candidate.startswith("..") and os.path.isfile(os.path.join(classes, candidate)):
            return candidate
    return None


def folder_of(path):
    return path.split("/", 1)[0] if "/" in path else None


def check(repo, graph=None):
    """Returns the violations as lines; fills `graph` with folder edges when given."""
    classes = os.path.join(repo, "Classes")
    floors, problems = read_floors(os.path.join(classes, "floors.txt"))
    edges = collections.defaultdict(list)
    for source in game_sources(classes):
        own = folder_of(source)
        if own is None or own not in floors.level:
            problems.append(f"Classes/{source}: its folder is on no floor of Classes/floors.txt")
            continue
        for line, target in includes(classes, source):
            found = resolve(classes, source, target)
            if found is None:
                continue
            other = folder_of(found)
            if other == own:
                continue
            where = f"Classes/{source}:{line}: includes {target}"
            if other not in floors.level:
                problems.append(f"{where}, whose folder is on no floor")
                continue
            edges[(own, other)].append(where)
            if floors.kinds[own] == "data" and floors.kinds[other] in ("screens", "launch"):
                problems.append(f"{where}: the data floor {own} includes a screen ({other})")
            elif floors.level[other] > floors.level[own]:
                problems.append(f"{where}: {other} is a higher floor than {own}")
    for (a, b) in sorted(edges):
        if a < b and (b, a) in edges:
            problems.append(f"Classes/{a} and Classes/{b} include each other: "
                            f"{edges[(a, b)][0]}; {edges[(b, a)][0]}")
    if graph is not None:
        graph.update(edges)
    return problems


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    repo = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    graph = {} if "--graph" in argv else None
    problems = check(repo, graph)
    if graph is not None:
        for (a, b), wheres in sorted(graph.items()):
            print(f"{a} -> {b}: {len(wheres)}")
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_floors: {len(problems)} violation(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
