#!/usr/bin/env python3
"""Arrange tunes into the game's score files.

Each tune in tools/songs/tunes/<stem>.abc is a melody in a small subset of ABC
notation with chord symbols. From it this script writes res/song/<stem>.txt
with three parts of rising difficulty:

  part 1  the plain tune over a sparse bass and chords
  part 2  the tune with passing notes and broken long notes, oom-pah bass
  part 3  the tune an octave up, with fast figures, broken-chord accompaniment

A part may also be written out by hand in the tune file (P:2, P:3 sections);
then only its accompaniment is generated.

The game sounds every accompaniment note of a short tile at the tap and keeps
only the two highest notes that start in one frame, so the accompaniment puts
at most one strike under each short melody note and moves only under long
notes. Melody rests get silence, so they become gaps on the board.

Header fields: T title, M meter, L unit length, K key, Q baseBpm, U tile unit
in quarter beats (tileBeats and every part's baseBeats), D density of part 3
figures (0..1), O transposition of the whole tune in semitones (melody, chord
symbols and the scale of passing notes alike), A lowest accompaniment window
top (MIDI), X octave shift of part 3 (default 12).

Usage: arrange.py [--check] [stem ...]   (default: every tune; --check only compares)
"""

import glob
import json
import os
import re
import sys
from fractions import Fraction as F

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
TUNES = os.path.join(HERE, "tunes")
OUT = os.path.join(REPO, "res", "song")

PC_NAMES = ["C", "#C", "D", "#D", "E", "F", "#F", "G", "#G", "A", "#A", "B"]
LETTER_PC = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


class TuneError(Exception):
    pass


def note_name(midi):
    if midi < 21 or midi > 108:
        raise TuneError(f"pitch {midi} outside the piano")
    octave, pc = midi // 12 - 1, midi % 12
    name = PC_NAMES[pc]
    if octave <= 2:
        return name + "-" + str(3 - octave)
    name = name.lower()
    return name if octave == 3 else name + str(octave - 3)


def duration_letters(beats):
    letters = [("H", 8), ("I", 4), ("J", 2), ("K", 1), ("L", F(1, 2)), ("M", F(1, 4)),
               ("N", F(1, 8)), ("O", F(1, 16)), ("P", F(1, 32))]
    left, out = F(beats), ""
    for letter, value in letters:
        while left >= value:
            out += letter
            left -= value
    if left != 0 or not out:
        raise TuneError(f"duration {beats} cannot be written in beat letters")
    return out


# ---- keys, scales and chords ----------------------------------------------

MODE_OFFSET = {"": 0, "maj": 0, "ion": 0, "m": 9, "min": 9, "aeo": 9, "dor": 2, "mix": 7,
               "phr": 4, "lyd": 5, "loc": 11}
SHARP_ORDER = "FCGDAEB"
MAJOR_FIFTHS = {0: 0, 7: 1, 2: 2, 9: 3, 4: 4, 11: 5, 6: 6, 1: 7, 5: -1, 10: -2, 3: -3, 8: -4}


def parse_pc(text):
    pc = LETTER_PC[text[0].upper()]
    for ch in text[1:]:
        pc += 1 if ch == "#" else -1 if ch == "b" else 0
    return pc % 12


def key_signature(key):
    m = re.fullmatch(r"([A-G])([#b]?)\s*([a-zA-Z]*)", key.strip())
    if not m:
        raise TuneError(f"bad key {key!r}")
    tonic = parse_pc(m.group(1) + m.group(2))
    mode = m.group(3).lower()[:3]
    if mode not in MODE_OFFSET:
        raise TuneError(f"bad mode in key {key!r}")
    major = (tonic - MODE_OFFSET[mode]) % 12
    fifths = MAJOR_FIFTHS[major]
    acc = {}
    if fifths > 0:
        for letter in SHARP_ORDER[:fifths]:
            acc[letter] = 1
    else:
        for letter in reversed(SHARP_ORDER[len(SHARP_ORDER) + fifths:]):
            acc[letter] = -1
    scale = sorted((major + i) % 12 for i in (0, 2, 4, 5, 7, 9, 11))
    return acc, scale


CHORD_QUALITIES = [
    ("maj7", [0, 4, 7, 11]), ("m7b5", [0, 3, 6, 10]), ("dim7", [0, 3, 6, 9]), ("dim", [0, 3, 6]),
    ("aug", [0, 4, 8]), ("+", [0, 4, 8]), ("sus4", [0, 5, 7]), ("sus2", [0, 2, 7]),
    ("m7", [0, 3, 7, 10]), ("m6", [0, 3, 7, 9]), ("m", [0, 3, 7]), ("7", [0, 4, 7, 10]),
    ("6", [0, 4, 7, 9]), ("9", [0, 4, 7, 10]), ("", [0, 4, 7]),
]


class Chord:
    def __init__(self, symbol):
        m = re.fullmatch(r"([A-G][#b]?)([^/]*)(?:/([A-G][#b]?))?", symbol)
        if not m:
            raise TuneError(f"bad chord symbol {symbol!r}")
        self.symbol = symbol
        self.root = parse_pc(m.group(1))
        quality = m.group(2)
        for name, tones in CHORD_QUALITIES:
            if quality == name:
                self.tones = [(self.root + t) % 12 for t in tones]
                break
        else:
            raise TuneError(f"unknown chord quality in {symbol!r}")
        self.bass = parse_pc(m.group(3)) if m.group(3) else self.root

    def transpose(self, semitones):
        self.root = (self.root + semitones) % 12
        self.bass = (self.bass + semitones) % 12
        self.tones = [(t + semitones) % 12 for t in self.tones]


# ---- the ABC subset ------------------------------------------------------------

class Event:
    """One melody note (pitches) or rest (no pitches)."""

    def __init__(self, pitches, dur):
        self.pitches = pitches
        self.dur = dur
        self.start = F(0)
        self.chord = None
        self.tie = False
        self.alone = False  # second of a pair
        self.fill = False  # a rest whose tile sounds the accompaniment (keeps dotted rhythms on the grid)

    @property
    def rest(self):
        return not self.pitches

    @property
    def top(self):
        return max(self.pitches) if self.pitches else None


def parse_length(text, i):
    m = re.match(r"(\d*)(/*)(\d*)", text[i:])
    num, slashes, den = m.group(1), m.group(2), m.group(3)
    value = F(int(num)) if num else F(1)
    if slashes:
        value /= int(den) if den else 2 ** len(slashes)
    return value, i + m.end()


def parse_body(body, unit, key_acc):
    items = []
    bar_acc = {}
    pending_chord = None
    broken = None
    i = 0

    def note_pitch(acc_text, letter, octs):
        nonlocal bar_acc
        base = 60 + LETTER_PC[letter.upper()] + (12 if letter.islower() else 0)
        base += 12 * octs.count("'") - 12 * octs.count(",")
        k = (letter.upper(), base // 12)
        if acc_text:
            a = {"^": 1, "^^": 2, "_": -1, "__": -2, "=": 0}[acc_text]
            bar_acc[k] = a
        a = bar_acc.get(k, key_acc.get(letter.upper(), 0))
        return base + a

    while i < len(body):
        ch = body[i]
        if ch.isspace() or ch in "()":
            if ch == "(" and i + 1 < len(body) and body[i + 1].isdigit():
                raise TuneError("tuplets cannot be written in beat letters")
            i += 1
            continue
        if ch == '"':
            j = body.index('"', i + 1)
            pending_chord = Chord(body[i + 1:j])
            i = j + 1
            continue
        if body.startswith("|:", i) or body.startswith("[|", i):
            bar_acc = {}
            items.append("start")
            i += 2
            continue
        if body.startswith("::", i):
            bar_acc = {}
            items += ["end", "start"]
            i += 2
            continue
        if body.startswith(":|", i):
            bar_acc = {}
            items.append("end")
            i += 2
            while i < len(body) and body[i] in "]|":
                i += 1
            continue
        if body.startswith("[1", i) or body.startswith("[2", i) or body.startswith("|1", i) or body.startswith("|2", i):
            bar_acc = {}
            items.append("ending" + body[i + 1])
            i += 2
            continue
        if ch in "|]":
            bar_acc = {}
            i += 1
            continue
        if ch == "-":
            for it in reversed(items):
                if isinstance(it, Event):
                    it.tie = True
                    break
            i += 1
            continue
        if ch in "<>":
            n = 1
            while i + n < len(body) and body[i + n] == ch:
                n += 1
            broken = (ch, n)
            i += n
            continue
        m = re.match(r"(\^\^|\^|__|_|=)?([A-Ga-gzx])([',]*)", body[i:])
        chord_notes = None
        if ch == "[":
            j = body.index("]", i)
            chord_notes = re.findall(r"(\^\^|\^|__|_|=)?([A-Ga-g])([',]*)", body[i + 1:j])
            i = j + 1
        elif m:
            i += m.end()
        else:
            raise TuneError(f"cannot read {body[i:i + 12]!r}")
        length, i = parse_length(body, i)
        dur = length * unit
        if chord_notes is not None:
            pitches = [note_pitch(a, l, o) for a, l, o in chord_notes]
        elif m.group(2) in "zx":
            pitches = []
        else:
            pitches = [note_pitch(m.group(1) or "", m.group(2), m.group(3))]
        ev = Event(pitches, dur)
        ev.chord = pending_chord
        pending_chord = None
        if broken:
            prev = next(it for it in reversed(items) if isinstance(it, Event))
            sign, n = broken
            shift = 1 - F(1, 2 ** n)
            if sign == ">":
                prev.dur += prev.dur * shift
                ev.dur -= ev.dur * shift
            else:
                prev.dur -= prev.dur * shift
                ev.dur += ev.dur * shift
            broken = None
        items.append(ev)
    return items


def expand_repeats(items):
    out, i, start, second = [], 0, 0, False
    while i < len(items):
        it = items[i]
        if it == "start":
            start, second = i + 1, False
        elif it == "end":
            if not second:
                second, i = True, start
                continue
            second = False
        elif it == "ending1" and second:
            while i < len(items) and items[i] != "ending2":
                i += 1
            second = False
            continue
        elif it == "ending2":
            pass
        else:
            out.append(copy_event(it))
        i += 1
    return out


def copy_event(ev):
    c = Event(list(ev.pitches), ev.dur)
    c.chord, c.tie = ev.chord, ev.tie
    return c


def finish_events(events, transpose):
    merged = []
    for ev in events:
        if merged and merged[-1].tie and not ev.rest and merged[-1].pitches == ev.pitches:
            merged[-1].dur += ev.dur
            merged[-1].tie = ev.tie
            if ev.chord and not merged[-1].chord:
                merged[-1].chord = ev.chord
            continue
        if merged and ev.rest and merged[-1].rest and not ev.chord:
            merged[-1].dur += ev.dur
            continue
        merged.append(ev)
    t = F(0)
    for ev in merged:
        ev.pitches = [p + transpose for p in ev.pitches]
        ev.start = t
        t += ev.dur
    return merged


# ---- tunes -----------------------------------------------------------------

class Tune:
    def __init__(self, path):
        self.stem = os.path.splitext(os.path.basename(path))[0]
        self.fields = {}
        self.bodies = {1: []}
        part = 1
        with open(path, encoding="utf-8") as f:
            for raw in f:
                line = raw.split("%", 1)[0].rstrip()
                if not line.strip():
                    continue
                m = re.match(r"^([A-Z]):\s*(.*)$", line)
                if m and m.group(1) == "P":
                    part = int(m.group(2))
                    self.bodies[part] = []
                elif m and not line.startswith("|"):
                    self.fields[m.group(1)] = m.group(2).strip()
                else:
                    self.bodies[part].append(line)
        try:
            num, den = (int(x) for x in self.fields.get("M", "4/4").split("/"))
            self.meter = (num, den)
            ln, ld = (int(x) for x in self.fields.get("L", "1/8").split("/"))
            self.unit = F(4 * ln, ld)
            self.key_acc, self.scale = key_signature(self.fields.get("K", "C"))
            self.bpm = int(self.fields["Q"])
            self.tile = F(self.fields.get("U", "1"))
            self.density = float(self.fields.get("D", "0.75"))
            self.transpose = int(self.fields.get("O", "0"))
            self.octave3 = int(self.fields.get("X", "12"))
        except (KeyError, ValueError) as exc:
            raise TuneError(f"{self.stem}: bad header: {exc}")
        self.bar = F(4 * num, den)
        self.compound = den == 8 and num % 3 == 0
        self.parts = {}
        chords = {}
        for pid, lines in self.bodies.items():
            items = parse_body(" ".join(lines), self.unit, self.key_acc)
            chords.update((id(it.chord), it.chord) for it in items if isinstance(it, Event) and it.chord)
            self.parts[pid] = finish_events(expand_repeats(items), self.transpose)
        # the key signature reads the written notes; harmony and passing notes follow the sounding key
        for chord in chords.values():
            chord.transpose(self.transpose)
        self.scale = sorted((pc + self.transpose) % 12 for pc in self.scale)
        self.by_hand = set(int(x) for x in self.fields.get("W", "").split())
        self.use_part(1)
        self.low = min(p for evs in self.parts.values() for ev in evs for p in ev.pitches)

    def use_part(self, pid):
        """Take the chord timeline and bar grid of one written part."""
        events = self.parts[pid]
        self.chords = [(ev.start, ev.chord) for ev in events if ev.chord]
        if not self.chords:
            raise TuneError(f"{self.stem}: part {pid} has no chord symbols")
        self.length = sum(ev.dur for ev in events)
        first = self.chords[0][0]
        self.bar_origin = first - (first // self.bar) * self.bar if first else F(0)

    def chord_at(self, t):
        current = None
        for start, chord in self.chords:
            if start <= t:
                current = chord
            else:
                break
        return current

    def chord_change_at(self, t):
        return any(start == t for start, _ in self.chords)

    def scale_for(self, chord):
        """The key's scale with the chord's own notes put in (G# over E in A minor)."""
        pcs = set(self.scale)
        if chord:
            for tone in chord.tones:
                if tone not in pcs:
                    for delta in (-1, 1):
                        if (tone + delta) % 12 in pcs:
                            pcs.discard((tone + delta) % 12)
                            break
                    pcs.add(tone)
            # no augmented second in the scale: the step below a raised note rises too (F# before G# in A minor)
            for pc in sorted(pcs):
                up = (pc + 3) % 12
                if up in pcs and all((pc + k) % 12 not in pcs for k in (1, 2)) and (pc + 1) % 12 not in chord.tones \
                        and pc not in chord.tones:
                    pcs.discard(pc)
                    pcs.add((pc + 1) % 12)
        return sorted(pcs)


# ---- melody variations -----------------------------------------------------

def scale_step(p, k, pcs):
    """Move k steps along pcs from pitch p (p itself need not be in pcs)."""
    q = p
    d = 1 if k > 0 else -1
    for _ in range(abs(k)):
        q += d
        while q % 12 not in pcs:
            q += d
    return q


def scale_distance(p, q, pcs):
    if p == q:
        return 0
    d = 1 if q > p else -1
    n, x = 0, p
    while (x < q) if d > 0 else (x > q):
        x = scale_step(x, d, pcs)
        n += d
    return n


def clashes(x, chord):
    """A neighbour note that grates against the chord: a semitone from a chord tone or a tritone from its root."""
    if not chord or x % 12 in chord.tones:
        return False
    return any((x - t) % 12 in (1, 11) for t in chord.tones) or (x - chord.root) % 12 == 6


def chord_neighbour(p, direction, chord, pcs):
    """The scale neighbour of p in a direction, or the next chord tone when the neighbour grates."""
    x = scale_step(p, direction, pcs)
    if not clashes(x, chord):
        return x
    x = p + direction
    while x % 12 not in chord.tones:
        x += direction
    return x


def fill(p, q, k, chord, pcs):
    """k notes leading from p to q."""
    if q is None:
        q = p
    s = scale_distance(p, q, pcs)
    d = 1 if s > 0 else -1
    if s == 0:
        up, down = chord_neighbour(p, 1, chord, pcs), chord_neighbour(p, -1, chord, pcs)
        return [[up], [up, down], [up, p, down]][k - 1] if k <= 3 else [up] * k
    if abs(s) >= k + 1:
        last = scale_step(q, -d, pcs)
        if k == 1:
            between = [x for x in range(min(p, q) + 1, max(p, q)) if chord and x % 12 in chord.tones]
            if abs(s) >= 3 and between:
                return [min(between, key=lambda x: abs(q - x))]
            return [last]
        span = abs(scale_distance(p, last, pcs))
        plan = [scale_step(p, d * round((i + 1) * span / k), pcs) for i in range(k)]
        for i in range(k - 1):
            cand = plan[i]
            if chord and cand % 12 not in chord.tones:
                for alt in (scale_step(cand, 1, pcs), scale_step(cand, -1, pcs)):
                    lo = plan[i - 1] if i else p
                    if alt % 12 in chord.tones and (alt - lo) * d > 0 and (plan[i + 1] - alt) * d > 0:
                        plan[i] = alt
                        break
        return plan
    # a small interval: go round it
    if k == 1:
        return [chord_neighbour(p, -d, chord, pcs)] if abs(s) == 1 else [scale_step(p, d, pcs)]
    if k == 2:
        if abs(s) == 1:
            return [chord_neighbour(p, -d, chord, pcs), p]
        return [scale_step(p, d, pcs), scale_step(q, d, pcs)]
    if abs(s) == 1:
        return ([chord_neighbour(p, -d, chord, pcs), p, scale_step(q, d, pcs)] + [q] * k)[:k]
    run = [scale_step(p, d * i, pcs) for i in range(1, abs(s))]
    return (run + [q] * (k - abs(s)) + [scale_step(q, d, pcs)])[:k]


def next_pitch(events, i):
    if i + 1 < len(events) and not events[i + 1].rest:
        return events[i + 1].top
    return None


def phrase_end(events, i, tune):
    """A note right before a rest, a long note or the end keeps its shape."""
    if i + 1 >= len(events):
        return True
    nxt = events[i + 1]
    return nxt.rest or nxt.dur >= 3 * tune.tile


def vary(tune, events, level):
    u = tune.tile
    half = u / 2
    out = []
    eligible_count = 0
    for i, ev in enumerate(events):
        q = next_pitch(events, i)
        on_grid = ev.start % u == 0
        p = ev.top
        chord = tune.chord_at(ev.start)
        pcs = tune.scale_for(chord)

        def note(pitch, dur, start, alone=False, base=ev):
            n = Event([pitch], dur)
            n.start, n.chord, n.alone = start, base.chord if start == base.start else None, alone
            return n

        if ev.rest or not on_grid or q is None or len(ev.pitches) > 1:
            out.append(ev)
            continue
        if level == 2:
            if ev.dur == u and abs(q - p) in (3, 4) and not phrase_end(events, i, tune):
                x = fill(p, q, 1, chord, pcs)[0]
                out += [note(p, half, ev.start), note(x, half, ev.start + half, True)]
                continue
            if ev.dur == 2 * u and not phrase_end(events, i, tune) and q != p:
                eligible_count += 1
                if eligible_count % 2 == 1:
                    x1, x2 = fill(p, q, 2, chord, pcs)
                    out += [note(p, u, ev.start), note(x1, half, ev.start + u),
                            note(x2, half, ev.start + u + half, True)]
                    continue
            out.append(ev)
            continue
        # level 3
        bar_index = int((ev.start - tune.bar_origin) // tune.bar) if ev.start >= tune.bar_origin else -1
        if tune.density <= 0.5 and bar_index % 2 == 0:
            out.append(ev)
            continue
        lands_strong = ((ev.start + ev.dur - tune.bar_origin) % tune.bar) % (2 * u) == 0
        if ev.dur == u and not phrase_end(events, i, tune) and (lands_strong or tune.density >= 1):
            # a repeated note stays itself: the figure doubles it instead of leaving the tune
            x = p if q == p else fill(p, q, 1, chord, pcs)[0]
            out += [note(p, half, ev.start), note(x, half, ev.start + half, True)]
            continue
        if ev.dur == 2 * u and not phrase_end(events, i, tune) and q != p:
            x1, x2, x3 = fill(p, q, 3, chord, pcs)
            out += [note(p, half, ev.start), note(x1, half, ev.start + half, True),
                    note(x2, half, ev.start + u), note(x3, half, ev.start + u + half, True)]
            continue
        out.append(ev)
    return out


def split_dotted(tune, events):
    """A note of one and a half rows before a half-row note would stretch to two rows and drag the
    beat: it keeps one row, and its last half row becomes an accompaniment tile paired with the
    short note, so the board keeps the rhythm."""
    u = tune.tile
    out = []
    for i, ev in enumerate(events):
        nxt = events[i + 1] if i + 1 < len(events) else None
        if (not ev.rest and ev.dur == u * 3 / 2 and (ev.start + u) % u == 0 and ev.start % u == 0
                and nxt is not None and not nxt.rest and nxt.dur == u / 2 and tune.chord_at(ev.start + u)):
            head = copy_event(ev)
            head.start, head.dur, head.tie = ev.start, u, False
            tail = Event([], u / 2)
            tail.start, tail.fill = ev.start + u, True
            out += [head, tail]
            continue
        out.append(ev)
    return out


def mark_pairs(tune, events):
    """Two half-row notes that fill one row make a pair."""
    u = tune.tile
    for ev in events:
        ev.alone = False
    i = 0
    while i < len(events):
        ev = events[i]
        if (ev.start % u == 0 and ev.dur < u and i + 1 < len(events)
                and ev.dur + events[i + 1].dur == u and (not ev.rest or ev.fill) and not events[i + 1].rest):
            events[i + 1].alone = True
            i += 2
        else:
            i += 1


# ---- accompaniment ---------------------------------------------------------

class Voicing:
    def __init__(self, tune, chord):
        top = min(int(tune.fields.get("A", "64")), tune.low - 1)
        lo = top - 11
        self.tones = sorted(lo + (pc - lo) % 12 for pc in chord.tones)
        bass = lo - 12 + (chord.bass - (lo - 12)) % 12
        while bass > lo - 3:
            bass -= 12
        if bass < 28:
            bass += 12
        self.bass = bass
        fifth = bass + 7 if bass + 7 < lo else bass - 5
        self.fifth = fifth
        self.dyad = self.tones[-2:]


def strike(tune, t, level):
    """What the accompaniment plays at time t of a bar pattern, or None."""
    chord = tune.chord_at(t)
    if chord is None:
        return None
    v = Voicing(tune, chord)
    pos = (t - tune.bar_origin) % tune.bar
    change = tune.chord_change_at(t)
    beat = F(3, 2) if tune.compound else F(1)
    if tune.meter == (2, 2):
        beat = F(1)
    if change or pos == 0:
        return ("bass", [v.bass])
    if level == 1:
        half = tune.bar / 2 if tune.bar in (4, 2) or tune.compound else beat
        if pos == half:
            return ("dyad", v.dyad)
        return None
    if level == 2:
        if tune.compound:
            k = pos / F(1, 2)
            if pos % beat == 0:
                return ("fifth", [v.fifth])
            if k % 3 == 2:
                return ("dyad", v.dyad)
            return None
        if pos % beat != 0:
            return None
        if tune.bar == 4 and pos == 2:
            return ("fifth", [v.fifth])
        return ("dyad", v.dyad)
    # level 3: broken chords in eighths
    if pos % F(1, 2) != 0:
        return None
    k = int(pos / F(1, 2))
    t1, t2, t3 = v.tones[0], v.tones[1], v.tones[-1]
    if tune.compound:
        pattern = [v.bass, t1, t2, v.fifth, t1, t2]
    elif tune.bar == 3:
        pattern = [v.bass, t1, t2, t3, t2, t1]
    elif tune.bar == 2:
        pattern = [v.bass, t2, t3, t2]
    else:
        pattern = [v.bass, t1, t2, t3, v.fifth, t1, t2, t3]
    return ("tone", [pattern[k % len(pattern)]])


PRIORITY = {"bass": 0, "fifth": 1, "dyad": 2, "tone": 3}


def cell(pitches, dur):
    d = duration_letters(dur)
    if len(pitches) == 1:
        return f"{note_name(pitches[0])}[{d}]"
    return "(" + "~".join(note_name(p) for p in pitches) + f")[{d}]"


def accompany(tune, events, level):
    grid = F(1, 2) if level == 3 else (F(1, 2) if tune.compound else F(1))
    if level == 1:
        grid = F(1, 2)
    cells = []
    u = tune.tile
    for i, ev in enumerate(events):
        window = len(cells)
        accompany_window(tune, ev, level, grid, u, cells)
        last = cells[-1] if len(cells) > window else ""
        if last.startswith("("):
            # a chord that closes a window would hand its other notes to the next tile
            beats = cell_beats(last)
            cells[-1] = last[:last.index("[")] + f"[{duration_letters(beats / 2)}]"
            cells.append(duration_letters(beats / 2))
    return cells


def cell_beats(text):
    values = {"H": 8, "I": 4, "J": 2, "K": 1, "L": F(1, 2), "M": F(1, 4), "N": F(1, 8), "O": F(1, 16), "P": F(1, 32)}
    dur = text[text.index("[") + 1:text.index("]")]
    return sum((values[ch] for ch in dur), F(0))


def accompany_window(tune, ev, level, grid, u, cells):
    s, e = ev.start, ev.start + ev.dur
    if ev.fill:
        hit = strike(tune, s, level)
        v = Voicing(tune, tune.chord_at(s))
        cells.append(cell(hit[1] if hit else [v.tones[-1]], ev.dur))
        return
    if ev.rest:
        cells.append(duration_letters(ev.dur))
        return
    points = []
    t = s if s % grid == 0 else (s // grid + 1) * grid
    while t < e:
        hit = strike(tune, t, level)
        if hit:
            points.append((t, hit))
        t += grid
    for start, _ in tune.chords:  # chord changes off the grid
        if s <= start < e and all(pt != start for pt, _ in points):
            points.append((start, strike(tune, start, level)))
    points.sort(key=lambda x: x[0])
    short = ev.dur <= u
    if short:
        if not points:
            cells.append(duration_letters(ev.dur))
            return
        best = min(points, key=lambda x: (PRIORITY[x[1][0]], x[0]))
        # the strike sounds at the tap: let it fill the whole window
        cells.append(cell(best[1][1], ev.dur))
        return
    if not points or points[0][0] != s:
        first = points[0][0] if points else e
        # the chord sounding into a long note: restate its bass at the tap
        chord = tune.chord_at(s)
        if chord and level > 1:
            points.insert(0, (s, ("bass", [Voicing(tune, chord).bass])))
        else:
            cells.append(duration_letters(first - s))
    for k, (t, hit) in enumerate(points):
        end = points[k + 1][0] if k + 1 < len(points) else e
        cells.append(cell(hit[1], end - t))


# ---- output ----------------------------------------------------------------

def melody_cells(events):
    out = []
    i = 0
    while i < len(events):
        ev = events[i]
        if ev.rest and not (ev.fill and i + 1 < len(events) and events[i + 1].alone):
            out.append(duration_letters(ev.dur))
            i += 1
            continue
        piece = duration_letters(ev.dur) if ev.rest else cell(sorted(ev.pitches, reverse=True), ev.dur)
        if i + 1 < len(events) and events[i + 1].alone:
            nxt = events[i + 1]
            out.append("<" + piece)
            out.append(cell(sorted(nxt.pitches, reverse=True), nxt.dur) + ">")
            i += 2
            continue
        out.append(piece)
        i += 1
    return out


def build(tune):
    musics = []
    notes = []
    for level in (1, 2, 3):
        base = level if level in tune.parts else 1
        tune.use_part(base)
        events = tune.parts[base]
        if level not in tune.by_hand:
            events = vary(tune, events, level) if level > 1 else events
            if level == 3 and tune.octave3:
                top = max(p for ev in events for p in ev.pitches)
                shift = tune.octave3 if top + tune.octave3 <= 96 else 0
                moved = []
                for ev in events:
                    c = copy_event(ev)
                    c.start, c.alone = ev.start, ev.alone
                    c.pitches = [p + shift for p in ev.pitches]
                    moved.append(c)
                events = moved
        events = split_dotted(tune, events)
        mark_pairs(tune, events)
        total = sum(ev.dur for ev in events)
        if total != tune.length:
            raise TuneError(f"{tune.stem}: part {level} lasts {total} beats, its base {tune.length}")
        mel = melody_cells(events)
        acc = accompany(tune, events, level)
        musics.append({"id": level, "baseBeats": float(tune.tile), "scores": [",".join(mel), ",".join(acc)]})
        notes.append(distortion(tune, events))
    return {"baseBpm": tune.bpm, "musics": musics}, notes


def distortion(tune, events):
    """Rows the board gives against the beats the music takes."""
    u = tune.tile
    rows = F(0)
    i = 0
    while i < len(events):
        ev = events[i]
        if i + 1 < len(events) and events[i + 1].alone:
            rows += 1
            i += 1
        elif ev.rest:
            rows += ev.dur / u
        elif False:
            rows += 1
            i += 1
        else:
            rows += max(1, -(-ev.dur // u))
        i += 1
    return float(rows), float(tune.length / u)


def write(stem, check=False):
    """Arrange one tune; with check, only compare with the score file. Returns (warnings, up to date)."""
    tune = Tune(os.path.join(TUNES, stem + ".abc"))
    doc, notes = build(tune)
    text = json.dumps(doc, ensure_ascii=False, indent=1) + "\n"
    path = os.path.join(OUT, stem + ".txt")
    warn = [f"part {k + 1}: {r:g} rows for {b:g} beat-rows" for k, (r, b) in enumerate(notes) if r != b]
    if check:
        try:
            with open(path, encoding="utf-8") as f:
                return warn, f.read() == text
        except OSError:
            return warn, False
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return warn, True


def main(argv):
    check = "--check" in argv
    argv = [a for a in argv if a != "--check"]
    stems = argv or sorted(os.path.splitext(os.path.basename(p))[0] for p in glob.glob(os.path.join(TUNES, "*.abc")))
    failed = 0
    for stem in stems:
        try:
            warn, current = write(stem, check)
            if not current:
                failed += 1
                print(f"{stem}: score file differs from its tune; run arrange.py {stem}")
            elif not check or warn:
                print(f"{stem}: ok" + ("" if not warn else "  (" + "; ".join(warn) + ")"))
        except (TuneError, OSError, ValueError, StopIteration) as exc:
            failed += 1
            print(f"{stem}: FAILED: {exc}")
    if check:
        print(f"{len(stems)} tunes checked, {failed} out of date or failing")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
