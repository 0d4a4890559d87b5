"""Musical checks of the song scores: what a listener hears and a player feels.

The score grammar can be right while the music is wrong. These rules read a
score the way tools/songs/validate.py does and measure:

- the key of the melody and of the accompaniment (a key-finding measure over
  duration-weighted pitch classes); a melody in F over chords in C reads as two
  keys;
- how many on-beat melody notes grate against the bass and chord sounding under
  them (a semitone from one of their notes, or a tritone from the bass);
- taps a second in each part (tiles over rows: every part of a song shares its
  row time), so part 3 is never easier than part 1;
- a part whose melody is the one before it again.
"""

import math

# Krumhansl-Kessler key profiles, tonic first.
MAJOR_PROFILE = [6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88]
MINOR_PROFILE = [6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17]
PC_NAMES = ["C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]
MAJOR_SCALE = [0, 2, 4, 5, 7, 9, 11]

# Correlation a melody and its accompaniment may each give up to share a key.
MAX_KEY_LOSS = 0.2
# Share of the notes that one common scale may leave out beyond what each part needs alone.
MAX_SCALE_LOSS = 0.01

# Share of on-beat melody notes that may grate before a part reads as out of tune with its bass.
MAX_CLASH_SHARE = 0.5
# Parts with fewer on-beat notes than this say too little about their harmony.
MIN_ON_BEAT_NOTES = 8
FIRST_NOTE_MIDI = 20  # note index 1 ("A-3") is MIDI 21


class Note:
    __slots__ = ("start", "dur", "pitches")

    def __init__(self, start, dur, pitches):
        self.start, self.dur, self.pitches = start, dur, pitches


def timeline(cells, note_index, ring=False):
    """Cells of one score string as notes in beats: a cell of 0 beats sounds with the one before.

    With ring, a struck note lasts until the next strike: a piano note rings on through the
    short chords and rests the accompaniment writes between strikes."""
    notes, t = [], 0.0
    for c in cells:
        midi = note_index.get(c.name) if not c.is_rest and c.name not in ("", "empty") else None
        if c.beats == 0 and notes:
            if midi is not None:
                notes[-1].pitches.append(midi + FIRST_NOTE_MIDI)
            continue
        notes.append(Note(t, c.beats, [] if midi is None else [midi + FIRST_NOTE_MIDI]))
        t += c.beats
    if ring:
        struck = [n for n in notes if n.pitches]
        for n, nxt in zip(struck, struck[1:]):
            n.dur = max(n.dur, nxt.start - n.start)
        if struck:
            struck[-1].dur = max(struck[-1].dur, t - struck[-1].start)
        notes = struck
    return notes


def pitch_class_weights(notes):
    weights = [0.0] * 12
    for n in notes:
        for p in n.pitches:
            weights[p % 12] += n.dur
    return weights


def _correlation(xs, ys):
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    num = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    den = math.sqrt(sum((x - mx) ** 2 for x in xs) * sum((y - my) ** 2 for y in ys))
    return num / den if den else 0.0


def key_fits(weights):
    """For each major scale (by tonic), how well the weights fit it or its relative minor."""
    fits = []
    for tonic in range(12):
        minor = (tonic + 9) % 12
        fits.append(max(_correlation(weights[tonic:] + weights[:tonic], MAJOR_PROFILE),
                        _correlation(weights[minor:] + weights[:minor], MINOR_PROFILE)))
    return fits


def scale_cover(weights):
    """For each major scale (by tonic), the share of the weight on its seven notes."""
    total = sum(weights)
    return [sum(weights[(tonic + step) % 12] for step in MAJOR_SCALE) / total for tonic in range(12)]


def key_disagreement(melody_weights, accompaniment_weights):
    """None when melody and accompaniment can share a key, else (melody key, accompaniment key).

    Each is fitted to the key profiles; they disagree when the best common key fits them
    markedly worse than each one's own (a lost correlation above MAX_KEY_LOSS) and no one
    scale holds both as well as each alone. The second test keeps a sparse bass line, which
    fits several keys nearly as well, from reading as another key."""
    if not any(melody_weights) or not any(accompaniment_weights):
        return None
    fm, fa = key_fits(melody_weights), key_fits(accompaniment_weights)
    common = max(range(12), key=lambda k: fm[k] + fa[k])
    if max(fm) + max(fa) - fm[common] - fa[common] <= MAX_KEY_LOSS:
        return None
    cm, ca = scale_cover(melody_weights), scale_cover(accompaniment_weights)
    shared = max(range(12), key=lambda k: cm[k] + ca[k])
    if max(cm) + max(ca) - cm[shared] - ca[shared] <= MAX_SCALE_LOSS:
        return None
    return max(range(12), key=lambda k: fm[k]), max(range(12), key=lambda k: fa[k])


def sounding_under(accompaniment, t):
    """Pitches of the accompaniment sounding at beat t (a note struck at t included)."""
    eps = 1e-6
    return [p for n in accompaniment if n.start <= t + eps < n.start + n.dur for p in n.pitches]


def grates(pitch, under):
    if not under:
        return False
    pcs = {p % 12 for p in under}
    pc = pitch % 12
    if pc in pcs:
        return False
    bass = min(under) % 12
    return any((pc - q) % 12 in (1, 11) for q in pcs) or (pc - bass) % 12 == 6


def clash_share(melody, accompaniment):
    """(grating on-beat notes, on-beat notes with something under them)."""
    eps = 1e-6
    clashing = counted = 0
    for n in melody:
        if not n.pitches or abs(n.start - round(n.start)) > eps:
            continue
        under = sounding_under(accompaniment, n.start)
        if not under:
            continue
        counted += 1
        if grates(max(n.pitches), under):
            clashing += 1
    return clashing, counted


def check_score(doc, validate, where, error):
    """Report the musical faults of one parsed score document through error(where, text)."""
    musics = doc.get("musics") if isinstance(doc, dict) else None
    if not isinstance(musics, list):
        return
    parts = {}
    for m in musics:
        if isinstance(m, dict) and m.get("id") in (1, 2, 3) and isinstance(m.get("scores"), list) \
                and m["scores"] and all(isinstance(s, str) for s in m["scores"]) \
                and isinstance(m.get("baseBeats"), (int, float)) and m["baseBeats"] > 0:
            parts[m["id"]] = m
    density = {}
    melody_weights, accompaniment_weights = [0.0] * 12, [0.0] * 12
    for pid in sorted(parts):
        m = parts[pid]
        mean = validate.parse_scores(m["scores"][0])
        assist = validate.parse_scores(m["scores"][1]) if len(m["scores"]) > 1 and m["scores"][1] else []
        melody = timeline(mean, validate.NOTE_INDEX)
        accompaniment = timeline(assist, validate.NOTE_INDEX, ring=True)
        stats = validate.plan_tiles(validate.cut_part(mean, assist), validate.f32(m["baseBeats"]))
        if stats["rows"] > 0:
            density[pid] = stats["tiles"] / stats["rows"]
        for total, part in ((melody_weights, melody), (accompaniment_weights, accompaniment)):
            for pc, w in enumerate(pitch_class_weights(part)):
                total[pc] += w
        clashing, counted = clash_share(melody, accompaniment)
        if counted >= MIN_ON_BEAT_NOTES and clashing > MAX_CLASH_SHARE * counted:
            error(where, f"part {pid}: {clashing} of {counted} on-beat melody notes grate against "
                         "the bass and chord under them")
        before = parts.get(pid - 1)
        if before and before["scores"][0] == m["scores"][0] and before["baseBeats"] == m["baseBeats"]:
            error(where, f"part {pid} plays the same tiles as part {pid - 1}")
    keys = key_disagreement(melody_weights, accompaniment_weights)
    if keys:
        error(where, f"the melody reads as {PC_NAMES[keys[0]]} major (or its relative minor), "
                     f"the accompaniment as {PC_NAMES[keys[1]]} major")
    if 3 in density:
        for pid in (1, 2):
            if pid in density and density[3] < density[pid] - 1e-9:
                error(where, f"part 3 is easier than part {pid}: {density[3]:.2f} taps a row "
                             f"against {density[pid]:.2f} (every part shares the row time)")
