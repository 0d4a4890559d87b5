"""Renders every note, effect and music file from the General MIDI soundfont and encodes it to MP3.

Usage: make_sounds.py SOUNDFONT RES_DIR
Pipeline per sound: MIDI (sound_design) -> fluidsynth float WAV -> sox mono float -> finish here
(trim, fade, fold loops, normalise) -> 16-bit WAV -> lame VBR MP3 with its gapless delay tag.
"""

import array
import concurrent.futures
import math
import os
import subprocess
import sys
import tempfile
import wave

import sound_design

SAMPLE_RATE = sound_design.SAMPLE_RATE
PEAK_DBFS = -6.0          # headroom so two notes and an effect can sound together
ONSET_DB = -60.0          # the attack starts where the signal first rises this far below its peak
FADE_IN_SAMPLES = 16      # guards the first sample against a step
LAME_ARGS = ["--silent", "-q", "2", "-V", "8", "--resample", "44.1", "-m", "m"]


def render(soundfont, midi_path, wav_path):
    subprocess.run(["fluidsynth", "-q", "-n", "-i", "-C", "0", "-r", str(SAMPLE_RATE), "-g", "0.5",
                    "-O", "float", "-F", wav_path, soundfont, midi_path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def read_mono(wav_path):
    raw = subprocess.run(["sox", "-R", "-V1", wav_path, "-t", "f32", "-r", str(SAMPLE_RATE), "-c", "1", "-"],
                         check=True, stdout=subprocess.PIPE).stdout
    samples = array.array("f")
    samples.frombytes(raw)
    if sys.byteorder != "little":
        samples.byteswap()
    return list(samples)


def peak(samples):
    return max((abs(x) for x in samples), default=0.0)


def trim_to_onset(samples):
    threshold = peak(samples) * 10 ** (ONSET_DB / 20)
    start = next((i for i, x in enumerate(samples) if abs(x) > threshold), 0)
    return samples[start:]


def fade_in(samples, count):
    for i in range(min(count, len(samples))):
        samples[i] *= 0.5 - 0.5 * math.cos(math.pi * i / count)


def fade_out(samples, count):
    n = len(samples)
    count = min(count, n)
    for i in range(count):
        # Raised cosine reaching exactly zero on the last sample.
        samples[n - count + i] *= 0.5 + 0.5 * math.cos(math.pi * (i + 1) / count)


def fold_loop(samples, period):
    """Adds everything past one period back onto its start: the sound a loop makes in steady state."""
    loop = [0.0] * period
    for i, x in enumerate(samples):
        loop[i % period] += x
    return loop


def rotate_to_onset(loop):
    # A loop still loops when rotated; starting at the first attack makes it sound at once.
    threshold = peak(loop) * 10 ** (ONSET_DB / 20)
    onset = next((i for i, x in enumerate(loop) if abs(x) > threshold), 0)
    # Step back to the quietest sample of the millisecond before the attack.
    window = range(max(0, onset - SAMPLE_RATE // 1000), onset + 1)
    start = min(window, key=lambda i: abs(loop[i]))
    return loop[start:] + loop[:start]


def normalise(samples, dbfs):
    top = peak(samples)
    if top > 0:
        gain = 10 ** (dbfs / 20) / top
        samples[:] = [x * gain for x in samples]


def finish(samples, params):
    kind = params["kind"]
    if kind == "shot":
        samples = trim_to_onset(samples)
        samples = samples[:int(round(params["seconds"] * SAMPLE_RATE))]
        fade_in(samples, FADE_IN_SAMPLES)
        fade_out(samples, int(round(params["fade"] * SAMPLE_RATE)))
    elif kind == "loop":
        samples = rotate_to_onset(fold_loop(samples, params["period_samples"]))
    else:
        raise ValueError(f"unknown kind {kind}")
    normalise(samples, PEAK_DBFS)
    return samples


def write_pcm16(path, samples):
    pcm = array.array("h", (max(-32768, min(32767, int(round(x * 32767)))) for x in samples))
    if sys.byteorder != "little":
        pcm.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SAMPLE_RATE)
        w.writeframes(pcm.tobytes())


def make_one(soundfont, work, res_dir, recipe):
    folder, name, seq, params = recipe
    stem = os.path.join(work, folder + "_" + name.replace("#", "sharp_"))
    if params["kind"] == "silence":
        samples = [0.0] * int(round(params["seconds"] * SAMPLE_RATE))
    else:
        seq.write(stem + ".mid")
        render(soundfont, stem + ".mid", stem + ".float.wav")
        samples = finish(read_mono(stem + ".float.wav"), params)
    write_pcm16(stem + ".wav", samples)
    out = os.path.join(res_dir, folder, name)
    subprocess.run(["lame", *LAME_ARGS, stem + ".wav", out], check=True)
    return out, len(samples)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_sounds.py SOUNDFONT RES_DIR")
    soundfont, res_dir = sys.argv[1], sys.argv[2]
    recipes = sound_design.sound_recipes()
    for folder in sorted({s[0] for s in recipes}):
        os.makedirs(os.path.join(res_dir, folder), exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="arpenwell-sounds-") as work:
        with concurrent.futures.ProcessPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
            jobs = [pool.submit(make_one, soundfont, work, res_dir, recipe) for recipe in recipes]
            for job in jobs:
                out, count = job.result()
                print(f"{out}: {count / SAMPLE_RATE:.3f} s, {os.path.getsize(out)} bytes")


if __name__ == "__main__":
    main()
