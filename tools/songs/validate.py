#!/usr/bin/env python3
"""Check song score files and summarise how they play.

Reads every score (default: res/song/*.txt) the way the game's score reader
does, reports pieces that reader would silently misread, note names that have
no sound file, and parts without notes, then prints per part the notes, the
tiles the game would make, long tiles, pairs and the time at start speed.

Exit status 1 when any file has an error, 0 otherwise.

Usage: validate.py [--quiet] [--strict] [--catalogue CSV ...] [score files]
"""

import argparse
import glob
import json
import math
import os
import struct
import sys

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

BEAT_LETTERS = {
    "H": 8, "Q": 8, "I": 4, "R": 4, "J": 2, "S": 2, "K": 1, "T": 1,
    "L": 0.5, "U": 0.5, "M": 0.25, "V": 0.25, "N": 0.125, "W": 0.125,
    "O": 0.0625, "X": 0.0625, "P": 0.03125, "Y": 0.03125,
}
CHORD_SEPARATORS = ["~", "@", "^", ".", "%"]


def _note_names():
    twelve = ["C", "#C", "D", "#D", "E", "F", "#F", "G", "#G", "A", "#A", "B"]
    names = ["empty", "A-3", "#A-3", "B-3"]
    names += [n + "-2" for n in twelve]
    names += [n + "-1" for n in twelve]
    lower = [n.lower() for n in twelve]
    names += lower
    for octave in range(1, 5):
        names += [n + str(octave) for n in lower]
    names.append("c5")
    return names


NOTE_NAMES = _note_names()
NOTE_INDEX = {name: i for i, name in enumerate(NOTE_NAMES)}
assert len(NOTE_NAMES) == 89


def f32(value):
    """Round to single precision, as the game sums beats."""
    return struct.unpack("f", struct.pack("f", value))[0]


class Cell:
    __slots__ = ("name", "beats", "is_rest", "is_alone")

    def __init__(self, name="", beats=0.0, is_rest=False, is_alone=False):
        self.name = name
        self.beats = beats
        self.is_rest = is_rest
        self.is_alone = is_alone


# ---- the reader's grammar, rule for rule ----------------------------------

def str_split(text, separator):
    if separator not in text:
        return []
    pieces = text.split(separator)
    out = [pieces[0]] if pieces[0] == "" else []
    out += [p for p in pieces if p != ""]
    return out


def str_split_many(text, separators):
    pieces = str_split(text, separators[0])
    if not pieces:
        pieces = [text]
    for sep in separators[1:]:
        nxt = []
        for piece in pieces:
            if sep in piece:
                nxt += [p for p in piece.split(sep) if p != ""]
            else:
                nxt.append(piece)
        pieces = nxt
    return pieces


def delay_beats(dur):
    total = f32(0.0)
    for ch in dur:
        total = f32(total + BEAT_LETTERS.get(ch, 0))
    return total


def parse_note(piece):
    if piece == "":
        return Cell()
    if "[" not in piece:
        return Cell("", delay_beats(piece), True)
    name, rest = piece.split("[", 1)
    dur = rest.split("]", 1)[0]
    return Cell(name, delay_beats(dur))


def parse_array(piece):
    lt, gt = piece.find("<"), piece.find(">")
    if lt >= 0 and gt >= 0:
        inner = piece[lt + 1:gt] if gt > lt else piece[lt + 1:]
        return parse_piece(inner)
    if lt >= 0:
        return parse_piece(piece[lt + 1:])
    if gt >= 0:
        cells = parse_piece(piece[:gt])
        for c in cells:
            c.is_alone = True
        return cells
    if "(" in piece:
        start = piece.find("(")
        end = piece.find(")", start)
        names_text = piece[start + 1:end] if end >= 0 else piece[start + 1:]
        b0 = piece.find("[")
        b1 = piece.find("]", b0 + 1) if b0 >= 0 else -1
        dur = piece[b0 + 1:b1] if b0 >= 0 and b1 >= 0 else (piece[b0 + 1:] if b0 >= 0 else "")
        cells = []
        for i, name in enumerate(str_split_many(names_text, CHORD_SEPARATORS)):
            cells.append(Cell("empty" if name == "Z" else name, delay_beats(dur) if i == 0 else 0.0))
        return cells
    return [parse_note(piece)]


def parse_piece(piece):
    if "(" in piece or "<" in piece or ">" in piece:
        return parse_array(piece)
    return [parse_note(piece)]


def parse_scores(score):
    cells = []
    for piece in str_split_many(score, [",", ";"]):
        cells += parse_piece(piece)
    return cells


# ---- strict checks: what the reader accepts but a score should not hold ----

def check_duration(dur, where, errors):
    if dur == "":
        errors.append(f"{where}: empty duration")
        return
    bad = sorted(set(ch for ch in dur if ch not in BEAT_LETTERS))
    if bad:
        errors.append(f"{where}: unknown duration letter(s) {''.join(bad)!r}")


def check_name(name, where, errors):
    if name == "":
        errors.append(f"{where}: empty note name")
    elif name not in NOTE_INDEX:
        errors.append(f"{where}: note name {name!r} has no sound file")


def check_core(core, where, errors):
    """A piece with the group marks removed: note, rest or chord."""
    if core == "":
        errors.append(f"{where}: empty piece")
        return
    if "(" in core or ")" in core:
        if not core.startswith("(") or core.count("(") != 1 or core.count(")") != 1:
            errors.append(f"{where}: malformed chord")
            return
        close = core.find(")")
        names_text, tail = core[1:close], core[close + 1:]
        if not (tail.startswith("[") and tail.endswith("]") and tail.count("[") == 1 and tail.count("]") == 1):
            errors.append(f"{where}: chord needs one [duration] right after ')'")
            return
        check_duration(tail[1:-1], where, errors)
        names = [names_text]
        for sep in CHORD_SEPARATORS:
            names = [part for n in names for part in n.split(sep)]
        if len(names) < 2:
            errors.append(f"{where}: chord with fewer than two names")
        for name in names:
            if name == "":
                errors.append(f"{where}: empty chord name")
            elif name != "Z":
                check_name(name, where, errors)
        return
    if "[" in core or "]" in core:
        if core.count("[") != 1 or core.count("]") != 1 or not core.endswith("]") or core.find("[") > core.find("]"):
            errors.append(f"{where}: note needs the form name[duration]")
            return
        name, dur = core[:-1].split("[")
        check_name(name, where, errors)
        check_duration(dur, where, errors)
        if delay_beats(dur) == 0:
            errors.append(f"{where}: note of zero beats")
        return
    check_duration(core, where, errors)  # a rest


def check_score_string(score, where, errors):
    if score.strip() == "":
        errors.append(f"{where}: empty score string")
        return
    if score[0] in ",;":
        errors.append(f"{where}: begins with a separator (reads as an empty cell)")
    in_group = False
    group_size = 0
    for k, piece in enumerate(str_split_many(score, [",", ";"])):
        pw = f"{where} piece {k + 1} {piece!r}"
        if piece != piece.strip():
            errors.append(f"{pw}: white space inside a piece")
            piece = piece.strip()
        opens, closes = piece.count("<"), piece.count(">")
        if opens > 1 or closes > 1:
            errors.append(f"{pw}: more than one group mark")
            continue
        core = piece
        if opens:
            if not piece.startswith("<"):
                errors.append(f"{pw}: text before '<' is dropped")
            if in_group:
                errors.append(f"{pw}: group opened inside a group")
            core = core.lstrip("<")
        if closes:
            if not piece.endswith(">"):
                errors.append(f"{pw}: text after '>' is dropped")
            core = core.rstrip(">")
        check_core(core, pw, errors)
        if opens and closes:
            continue  # one piece in marks: plain cells
        if opens:
            in_group, group_size = True, 1
        elif closes:
            if not in_group:
                errors.append(f"{pw}: '>' without an open group")
            elif group_size != 1:
                errors.append(f"{pw}: a group holds {group_size + 1} pieces; only the last pairs with the one before")
            in_group = False
        elif in_group:
            group_size += 1
    if in_group:
        errors.append(f"{where}: group opened but never closed")


# ---- tiles, as the game cuts a part -----------------------------------------

class Sound:
    __slots__ = ("delay", "mean", "assist")

    def __init__(self, delay, mean):
        self.delay = delay
        self.mean = mean
        self.assist = []

    def is_empty(self):
        return all(c.is_rest for c in self.mean) and all(c.is_rest for c in self.assist)

    def is_alone(self):
        return bool(self.mean) and self.mean[0].is_alone


def cut_part(mean, assist, spilled=None):
    """The tile sounds of a part; spilled[0] counts chord notes pushed into a later tile."""
    spilled = spilled if spilled is not None else [0]
    result, j, carry = [], 0, f32(0.0)
    for m in mean:
        if result and m.beats == 0:
            result[-1].mean.append(m)
            continue
        s = Sound(m.beats, [m])
        used = f32(0.0)
        if carry > 0:
            if s.delay < carry:
                s.assist.append(Cell("", s.delay, True))
                used, carry = s.delay, f32(carry - s.delay)
            else:
                s.assist.append(Cell("", carry, True))
                used, carry = carry, f32(0.0)
        if j > 0 and j < len(assist) and assist[j].beats == 0 and used < s.delay:
            spilled[0] += 1
        while used < s.delay and j < len(assist):
            c = assist[j]
            before = used
            used = f32(used + c.beats)
            beats = c.beats
            if used > s.delay:
                carry = f32(used - s.delay)
                beats = f32(s.delay - before)
            s.assist.append(Cell(c.name, beats, c.is_rest, c.is_alone))
            j += 1
        result.append(s)
    return result


def plan_tiles(sounds, base_beats):
    """Rows, tiles, long tiles and pairs the generator would make."""
    stats = {"tiles": 0, "long": 0, "pairs": 0, "gaps": 0, "rows": 0.0, "stretched": 0}
    i = 0
    while i < len(sounds):
        s = sounds[i]
        if s.is_empty():
            stats["gaps"] += 1
            stats["rows"] += s.delay / base_beats
            i += 1
            continue
        delay = max(s.delay, base_beats)
        units = 1 if delay == base_beats else math.ceil(delay / base_beats)
        stats["tiles"] += 1
        stats["rows"] += units
        if units > 1:
            stats["long"] += 1
        i += 1
        if i < len(sounds) and sounds[i].is_alone():
            stats["tiles"] += 1
            stats["pairs"] += 1
            i += 1
        elif s.delay < base_beats:
            stats["stretched"] += 1
    return stats


# ---- files --------------------------------------------------------------------

def load_tile_beats(paths):
    table = {}
    for path in paths:
        try:
            with open(path, encoding="utf-8") as f:
                lines = f.read().splitlines()
        except OSError:
            continue
        header = lines[0].split(";") if lines else []
        if "stem" in header and "tileBeats" in header:
            stem_col, beats_col = header.index("stem"), header.index("tileBeats")
        else:  # the game's song table: stem in column 1, tile beats in column 5
            stem_col, beats_col = 1, 5
        for line in lines[1:]:
            cols = line.split(";")
            if len(cols) > max(stem_col, beats_col):
                try:
                    table.setdefault(cols[stem_col], float(cols[beats_col]))
                except ValueError:
                    pass
    return table


def check_file(path, tile_beats_table, strict):
    errors, warnings, summary = [], [], []
    stem = os.path.splitext(os.path.basename(path))[0]
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except (OSError, UnicodeDecodeError) as exc:
        return [f"cannot read: {exc}"], warnings, summary
    try:
        doc = json.loads(text)
    except json.JSONDecodeError as exc:
        return [f"not valid JSON: {exc}"], warnings, summary
    if not isinstance(doc, dict):
        return ["top level is not an object"], warnings, summary
    bpm = doc.get("baseBpm")
    if not isinstance(bpm, int) or isinstance(bpm, bool) or bpm <= 0:
        errors.append(f"baseBpm must be a positive integer, is {bpm!r}")
        bpm = None
    musics = doc.get("musics")
    if not isinstance(musics, list):
        errors.append("musics is missing or not an array")
        return errors, warnings, summary
    parts, checked = {}, []
    for k, m in enumerate(musics):
        if not isinstance(m, dict):
            errors.append(f"musics[{k}] is not an object")
            continue
        pid = m.get("id")
        if not isinstance(pid, int) or isinstance(pid, bool) or pid not in (1, 2, 3):
            errors.append(f"musics[{k}]: id must be 1, 2 or 3, is {pid!r}")
            continue
        if pid in parts:
            errors.append(f"part {pid} given twice (the later replaces the earlier)")
        parts[pid] = m
        checked.append((pid, m))
    for pid in (1, 2, 3):
        if pid not in parts:
            errors.append(f"part {pid} missing")
    tile_beats = tile_beats_table.get(stem)
    for pid, m in sorted(checked, key=lambda e: e[0]):
        where = f"part {pid}"
        bb = m.get("baseBeats")
        if not isinstance(bb, (int, float)) or isinstance(bb, bool) or bb <= 0:
            errors.append(f"{where}: baseBeats must be a positive number, is {bb!r}")
            bb = None
        scores = m.get("scores")
        if not isinstance(scores, list) or not scores or not all(isinstance(s, str) for s in scores):
            errors.append(f"{where}: scores must be an array of strings")
            continue
        if len(scores) > 2:
            warnings.append(f"{where}: scores beyond the second are ignored")
        check_score_string(scores[0], f"{where} melody", errors)
        mean = parse_scores(scores[0])
        assist = []
        if len(scores) > 1:
            if scores[1] != "":
                check_score_string(scores[1], f"{where} accompaniment", errors)
                assist = parse_scores(scores[1])
        elif strict:
            warnings.append(f"{where}: no accompaniment")
        notes = [c for c in mean if not c.is_rest and c.name]
        if not notes:
            errors.append(f"{where}: melody has no notes")
            continue
        mean_beats = sum(c.beats for c in mean)
        assist_beats = sum(c.beats for c in assist)
        if assist and abs(mean_beats - assist_beats) > 1e-3:
            warnings.append(f"{where}: melody lasts {mean_beats:g} beats, accompaniment {assist_beats:g}")
        if assist and any(c.is_alone for c in assist):
            warnings.append(f"{where}: group marks in the accompaniment have no effect")
        if bb is None:
            continue
        spilled = [0]
        sounds = cut_part(mean, assist, spilled)
        if spilled[0]:
            warnings.append(f"{where}: {spilled[0]} accompaniment chord(s) end a tile, so their other notes "
                            "sound with the next tile (end the chord before the tile ends)")
        st = plan_tiles(sounds, f32(bb))
        line = (f"{where}: {len(notes)} notes, {len(assist)} accomp cells, {st['tiles']} tiles "
                f"({st['long']} long, {st['pairs']} pairs, {st['gaps']} gaps), {st['rows']:g} rows")
        if st["stretched"]:
            line += f", {st['stretched']} notes shorter than a row"
        if bpm and tile_beats:
            seconds = st["rows"] * 60.0 / bpm * tile_beats
            line += f", {seconds:.0f} s at start speed"
        summary.append(line)
        if strict and st["stretched"]:
            warnings.append(f"{where}: {st['stretched']} unpaired notes shorter than baseBeats stretch to a full row")
    if bpm and tile_beats:
        summary.insert(0, f"baseBpm {bpm}, tileBeats {tile_beats:g}, start speed {bpm / 60.0 / tile_beats:.2f} tiles/s")
    elif bpm:
        summary.insert(0, f"baseBpm {bpm} (no tileBeats in the catalogue)")
    return errors, warnings, summary


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("files", nargs="*")
    ap.add_argument("--quiet", action="store_true", help="print only problems")
    ap.add_argument("--strict", action="store_true", help="also warn about stretched notes and missing accompaniment")
    ap.add_argument("--catalogue", action="append", default=None,
                    help="CSV with stem and tileBeats columns (default: tools/content/catalogue-*.csv, res/DB/songBasicInfo.csv)")
    args = ap.parse_args(argv)
    files = args.files or sorted(glob.glob(os.path.join(REPO, "res", "song", "*.txt")))
    catalogues = args.catalogue or (sorted(glob.glob(os.path.join(REPO, "tools", "content", "catalogue-*.csv")))
                                    + [os.path.join(REPO, "res", "DB", "songBasicInfo.csv")])
    table = load_tile_beats(catalogues)
    bad = 0
    for path in files:
        errors, warnings, summary = check_file(path, table, args.strict)
        name = os.path.basename(path)
        if errors:
            bad += 1
        if errors or warnings or not args.quiet:
            print(f"{name}: {'ERROR' if errors else 'ok'}")
            for e in errors:
                print(f"  error: {e}")
            for w in warnings:
                print(f"  warning: {w}")
            if not args.quiet:
                for s in summary:
                    print(f"  {s}")
    print(f"{len(files)} score files, {bad} with errors")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
