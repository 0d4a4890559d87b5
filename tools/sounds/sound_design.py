"""What each sound plays: MIDI sequences for the General MIDI soundfont plus how to finish the render.

Kinds of finishing:
  "shot":  trim to the attack, cut to `seconds`, fade out over the last `fade` seconds.
  "loop":  fold the ringing tail past `period_samples` back onto the start, so the file loops seamlessly.
"""

from midi_writer import Sequence

SAMPLE_RATE = 44100

# General MIDI programs (0-based) and percussion keys used here.
PIANO, CELESTA, GLOCKENSPIEL, MUSIC_BOX, VIBRAPHONE, MARIMBA, XYLOPHONE, HARP = 0, 8, 9, 10, 11, 12, 13, 46
DRUMS = 9
OPEN_TRIANGLE = 81

# Piano keys 1..88 are MIDI keys 21 (A0) .. 108 (C8).
FIRST_PIANO_MIDI_KEY = 21
UPPER_NAMES = ["C", "#C", "D", "#D", "E", "F", "#F", "G", "#G", "A", "#A", "B"]


def piano_note_file_names():
    """The 89 note files in key order: index 0 is the silent placeholder, then piano keys A0..C8."""
    names = ["empty.mp3"]
    for key in range(1, 89):
        midi = FIRST_PIANO_MIDI_KEY + key - 1
        octave = midi // 12 - 1  # MIDI 60 is C4
        pitch = UPPER_NAMES[midi % 12]
        if octave <= 2:
            # Octaves 0, 1, 2 are written upper case with -3, -2, -1.
            names.append(f"{pitch}{octave - 3}.mp3")
        else:
            suffix = "" if octave == 3 else str(octave - 3)
            names.append(f"{pitch.lower()}{suffix}.mp3")
    return names


def _setup(seq, channel, program, reverb=30, volume=110):
    seq.program(channel, program)
    seq.control(channel, 7, volume)
    seq.control(channel, 91, reverb)


def piano_note(midi_key):
    seq = Sequence(bpm=60.0)  # one beat is one second
    _setup(seq, 0, PIANO, reverb=24, volume=127)
    seq.note(0, midi_key, 0.0, 1.5, velocity=100)
    seq.hold_until(2.4)
    return seq


def button_click():
    seq = Sequence(bpm=60.0)
    _setup(seq, 0, MARIMBA, reverb=10)
    _setup(seq, 1, CELESTA, reverb=10)
    seq.note(0, 84, 0.0, 0.06, velocity=105)
    seq.note(1, 96, 0.0, 0.06, velocity=60)
    seq.hold_until(0.5)
    return seq


def end_get_star():
    # A quick upward sparkle on E major that rings out.
    seq = Sequence(bpm=60.0)
    _setup(seq, 0, GLOCKENSPIEL, reverb=50)
    _setup(seq, 1, CELESTA, reverb=50)
    for i, (key, vel) in enumerate([(88, 90), (92, 96), (95, 104), (100, 112)]):
        seq.note(0, key, i * 0.05, 0.35, velocity=vel)
        seq.note(1, key - 12, i * 0.05, 0.35, velocity=70)
    seq.control(DRUMS, 91, 50)
    seq.note(DRUMS, OPEN_TRIANGLE, 0.15, 0.5, velocity=55)
    seq.hold_until(1.8)
    return seq


def end_new_record():
    # Fanfare: three pick-up notes, then a bright C major chord with a glockenspiel arpeggio on top.
    seq = Sequence(bpm=60.0)
    _setup(seq, 0, PIANO, reverb=40, volume=120)
    _setup(seq, 1, GLOCKENSPIEL, reverb=50, volume=90)
    _setup(seq, 2, CELESTA, reverb=50, volume=100)
    for t in (0.0, 0.12, 0.24):
        seq.note(0, 79, t, 0.09, velocity=100)
        seq.note(1, 91, t, 0.09, velocity=80)
    hit = 0.36
    for key in (48, 60, 72, 76, 79, 84):
        seq.note(0, key, hit, 1.3, velocity=108 if key == 84 else 92)
    seq.note(1, 96, hit, 1.0, velocity=90)
    for i, key in enumerate((84, 88, 91, 96, 100, 103)):
        seq.note(2, key, hit + 0.1 + i * 0.06, 0.6, velocity=72 + i * 4)
    seq.hold_until(3.0)
    return seq


def end_upgrade():
    # Level up: a pentatonic run on celesta and harp that lands on a full chord.
    seq = Sequence(bpm=60.0)
    _setup(seq, 0, CELESTA, reverb=45)
    _setup(seq, 1, HARP, reverb=45, volume=100)
    _setup(seq, 2, PIANO, reverb=40, volume=118)
    _setup(seq, 3, GLOCKENSPIEL, reverb=55, volume=90)
    run = (72, 74, 76, 79, 81, 84, 86, 88, 91, 93, 96)
    for i, key in enumerate(run):
        seq.note(0, key, i * 0.04, 0.2, velocity=70 + i * 3)
        seq.note(1, key - 12, i * 0.04, 0.3, velocity=60 + i * 2)
    land = len(run) * 0.04 + 0.04
    for key in (55, 67, 72, 76, 79, 84):
        seq.note(2, key, land, 1.1, velocity=95)
    seq.note(3, 96, land, 0.8, velocity=95)
    seq.note(3, 100, land + 0.12, 0.8, velocity=85)
    seq.note(3, 103, land + 0.24, 0.8, velocity=80)
    seq.hold_until(2.8)
    return seq


def game_bonus_time():
    # Shimmer: soft vibraphone chord under a fast glockenspiel sweep up and back, twice.
    seq = Sequence(bpm=60.0)
    _setup(seq, 0, VIBRAPHONE, reverb=60, volume=100)
    _setup(seq, 1, GLOCKENSPIEL, reverb=60, volume=85)
    _setup(seq, 2, CELESTA, reverb=60, volume=95)
    for key in (60, 64, 67, 71, 74):
        seq.note(0, key, 0.0, 1.9, velocity=78)
    sweep = (84, 88, 91, 95, 98, 100, 103, 107, 103, 100, 98, 95)
    step = 0.045
    for rep in range(2):
        for i, key in enumerate(sweep):
            t = (rep * len(sweep) + i) * step
            seq.note(1, key, t, 0.12, velocity=60 + (i % 4) * 8)
            if i % 2 == 0:
                seq.note(2, key - 12, t, 0.15, velocity=62)
    end = 2 * len(sweep) * step
    seq.note(1, 108, end, 0.8, velocity=95)
    seq.note(2, 96, end, 0.8, velocity=80)
    seq.hold_until(3.6)
    return seq


# The count-up tick: four ticks per period, 4096 samples apart.
SCORE_TICK_SPACING = 4096
SCORE_TICKS = ((96, 100), (91, 78), (96, 90), (91, 78))


def end_score_appear():
    seq = Sequence(bpm=60.0)
    _setup(seq, 0, XYLOPHONE, reverb=0, volume=110)
    _setup(seq, 1, MARIMBA, reverb=0, volume=90)
    for i, (key, vel) in enumerate(SCORE_TICKS):
        t = i * SCORE_TICK_SPACING / SAMPLE_RATE
        seq.note(0, key, t, 0.05, velocity=vel)
        seq.note(1, key - 12, t, 0.05, velocity=vel - 20)
    seq.hold_until(1.2)
    return seq


def _chord_notes(root, quality):
    return [root, root + (3 if quality == "m" else 4), root + 7]


def home_bg():
    # A little waltz in C, eight bars, for the celesta with piano oom-pah-pah.
    bpm = 144.0
    seq = Sequence(bpm=bpm)
    _setup(seq, 0, CELESTA, reverb=50, volume=110)
    _setup(seq, 1, PIANO, reverb=45, volume=100)
    _setup(seq, 2, GLOCKENSPIEL, reverb=55, volume=70)
    melody = [(0, 76, 2), (2, 79, 1), (3, 81, 1), (4, 79, 1), (5, 76, 1), (6, 77, 1), (7, 81, 1), (8, 84, 1),
              (9, 83, 2), (11, 79, 1), (12, 76, 1), (13, 79, 1), (14, 84, 1), (15, 81, 2), (17, 76, 1),
              (18, 77, 1), (19, 74, 1), (20, 71, 1), (21, 72, 3)]
    for beat, key, length in melody:
        seq.note(0, key, beat, length * 0.95, velocity=92)
        if beat >= 12:
            seq.note(2, key + 12, beat, length * 0.9, velocity=48)
    # (beat, bass, chord root, quality, beats of the chord)
    harmony = [(0, 48, 60, "M", (1, 2)), (3, 45, 57, "m", (4, 5)), (6, 41, 53, "M", (7, 8)),
               (9, 43, 55, "M", (10, 11)), (12, 48, 60, "M", (13, 14)), (15, 45, 57, "m", (16, 17)),
               (18, 50, 62, "m", (19,)), (20, 43, 55, "M", (20,)), (21, 48, 60, "M", (22, 23))]
    for beat, bass, root, quality, pahs in harmony:
        seq.note(1, bass, beat, 0.9, velocity=70)
        for pah in pahs:
            for key in _chord_notes(root, quality):
                seq.note(1, key, pah, 0.7, velocity=50)
    seq.hold_until(24 + 4)
    return seq, int(round(24 * 60.0 / bpm * SAMPLE_RATE))


def level_select_bg():
    # Eight bars in G for the music box over rolling piano eighths.
    bpm = 120.0
    seq = Sequence(bpm=bpm)
    _setup(seq, 0, MUSIC_BOX, reverb=50, volume=112)
    _setup(seq, 1, PIANO, reverb=45, volume=96)
    melody = [(0, 83, 1), (1, 86, 1), (2, 83, 1), (3, 79, 1), (4, 88, 2), (6, 86, 1), (7, 83, 1),
              (8, 84, 1), (9, 88, 1), (10, 91, 1), (11, 88, 1), (12, 86, 3), (15, 81, 1),
              (16, 83, 1), (17, 86, 1), (18, 91, 1), (19, 90, 1), (20, 88, 2), (22, 91, 1), (23, 88, 1),
              (24, 84, 1), (25, 81, 1), (26, 86, 1), (27, 78, 1), (28, 79, 4)]
    for beat, key, length in melody:
        seq.note(0, key, beat, length * 0.95, velocity=90)
    # (start beat, root, quality, beats)
    harmony = [(0, 43, "M", 4), (4, 40, "m", 4), (8, 48, "M", 4), (12, 50, "M", 4),
               (16, 43, "M", 4), (20, 40, "m", 4), (24, 45, "m", 2), (26, 50, "M", 2), (28, 43, "M", 4)]
    for start, root, quality, beats in harmony:
        third = 15 if quality == "m" else 16
        pattern = [0, 7, 12, third, 12, 7, 12, third]
        for i in range(int(beats * 2)):
            seq.note(1, root + pattern[i], start + i * 0.5, 0.48, velocity=56 if i % 2 == 0 else 46)
    seq.hold_until(32 + 4)
    return seq, int(round(32 * 60.0 / bpm * SAMPLE_RATE))


def sound_recipes():
    """Every sound: (folder, file name, sequence or None for silence, finishing parameters)."""
    recipes = []
    names = piano_note_file_names()
    recipes.append(("pianoSound", names[0], None, {"kind": "silence", "seconds": 0.25}))
    for key in range(1, 89):
        recipes.append(("pianoSound", names[key], piano_note(FIRST_PIANO_MIDI_KEY + key - 1),
                      {"kind": "shot", "seconds": 2.0, "fade": 0.6}))
    shots = [("button_click.mp3", button_click(), 0.3, 0.15),
             ("end_get_star.mp3", end_get_star(), 1.4, 0.7),
             ("end_new_record.mp3", end_new_record(), 2.4, 0.9),
             ("end_upgrade.mp3", end_upgrade(), 2.2, 0.9),
             ("game_bonus_time.mp3", game_bonus_time(), 2.8, 1.1)]
    for name, seq, seconds, fade in shots:
        recipes.append(("music", name, seq, {"kind": "shot", "seconds": seconds, "fade": fade}))
    recipes.append(("music", "end_score_appear.mp3", end_score_appear(),
                  {"kind": "loop", "period_samples": SCORE_TICK_SPACING * len(SCORE_TICKS)}))
    for name, (seq, period) in (("home_bg.mp3", home_bg()), ("level_select_bg.mp3", level_select_bg())):
        recipes.append(("music", name, seq, {"kind": "loop", "period_samples": period}))
    return recipes
