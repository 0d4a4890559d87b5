#!/usr/bin/env python3
"""Turns the benchmark JSON files and the tap-to-sound report that
perf-summary.sh leaves in one folder into a Markdown table."""
import json
import os
import re
import sys

SCALE_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


class Missing(Exception):
    pass


def load(folder, name):
    path = os.path.join(folder, name + ".json")
    try:
        with open(path) as f:
            return json.load(f).get("benchmarks", [])
    except (OSError, ValueError):
        return []


def find(runs, prefix):
    for run in runs:
        name = run.get("name", "")
        if (name == prefix or name.startswith(prefix + "/")) and run.get("run_type") != "aggregate":
            if run.get("error_occurred"):
                raise Missing(run.get("error_message", "skipped"))
            return run
    raise Missing("not run")


def ms(run, clock="cpu_time"):
    return run[clock] * SCALE_TO_MS[run.get("time_unit", "ns")]


def fmt_ms(value):
    if value >= 100:
        return f"{value:.0f} ms"
    if value >= 1:
        return f"{value:.1f} ms"
    return f"{value:.3f} ms"


def verdict(value, aim):
    return "" if aim is None else (" (met)" if value < aim else " (**missed**)")


def main(folder):
    rows = []

    def row(what, figure, aim_text, value=None, aim=None):
        rows.append((what, figure + (verdict(value, aim) if value is not None else ""), aim_text))

    def attempt(what, aim_text, make):
        try:
            make()
        except (Missing, KeyError) as why:
            rows.append((what, f"not measured: {why}", aim_text))

    game = load(folder, "bench_game_frame")

    def game_frame_headless():
        v = ms(find(game, "BM_GameFrameHeadless"))
        row("Game frame, headless (full board, CPU)", fmt_ms(v), "< 0.5 ms", v, 0.5)

    def game_frame_drawn():
        v = ms(find(game, "BM_GameFrameDrawn"), "real_time")
        row("Game frame, drawn (SDL software, 720 x 1280)", fmt_ms(v), "< 4 ms", v, 4.0)

    attempt("Game frame, headless", "< 0.5 ms", game_frame_headless)
    attempt("Game frame, drawn", "< 4 ms", game_frame_drawn)

    def tap():
        with open(os.path.join(folder, "taplatency.txt")) as f:
            text = f.read()
        m = re.search(r"median ([\d.]+) ms.*p99 ([\d.]+) ms", text)
        heard = re.search(r"(\d+) of (\d+) taps heard.*buffer = ([\d.]+) ms", text)
        if not m:
            raise Missing("no report")
        extra = f", {heard.group(1)}/{heard.group(2)} heard, {heard.group(3)} ms buffer" if heard else ""
        median, p99 = float(m.group(1)), float(m.group(2))
        met = " (met)" if median <= 6.0 and p99 <= 10.0 else " (**missed**)"
        row("Tap to sound, real tiles of song 0 (press to first sample)",
            f"median {m.group(1)} ms, p99 {m.group(2)} ms{extra}{met}", "median ≤ 6 ms, p99 ≤ 10 ms")

    attempt("Tap to sound", "median ≤ 6 ms, p99 ≤ 10 ms", tap)

    launch = load(folder, "bench_launch")
    starts = [("Empty folder to the intro's first frame", 0),
              ("Intro-played folder to the main scene's first frame", 1),
              ("Used folder to the main scene's first frame", 2)]
    for label, arg in starts:
        def cold(label=label, arg=arg):
            run = find(launch, f"BM_ColdStart/folder:{arg}")
            total = run["to_first_scene_ms"]
            phases = (f"tables {fmt_ms(run['tables_ms'])}, login done at {fmt_ms(run['login_ms'])}, "
                      f"sheets done at {fmt_ms(run['sheets_ms'])}, notes frame {fmt_ms(run['notes_frame_ms'])}")
            row(f"Cold start: {label.lower()}", f"{fmt_ms(total)} ({phases})", "< 1.5 s", total, 1500.0)

        attempt(f"Cold start: {label.lower()}", "< 1.5 s", cold)

    def main_frame():
        run = find(launch, "BM_MainSceneFrame")
        v = ms(run, "real_time")
        row("Main scene frame, drawn, menu piano playing", fmt_ms(v), "≤ 2 ms", v, 2.0)
        mb = run["rss_MB"]
        row("Resident memory, running main scene", f"{mb:.0f} MB", "< 150 MB", mb, 150.0)

    attempt("Main scene frame and memory", "≤ 2 ms / < 150 MB", main_frame)

    data = load(folder, "bench_game_data")

    def parse():
        run = find(data, "BM_ParseAndCutEverySong")
        row("Parse and cut every song",
            f"{fmt_ms(ms(run))} ({run['scores']:.0f} scores, {run['tiles']:.0f} tiles)", "report")

    attempt("Parse and cut every song", "report", parse)

    push = load(folder, "bench_battle_push_to_screen")

    def push_row():
        run = find(push, "PushToHudSlotAt60Fps")
        row("Push to screen (real battle server to the HUD slot, 60 fps)",
            f"median {run['median_us'] / 1000:.1f} ms, p99 {run['p99_us'] / 1000:.1f} ms", "report")

    attempt("Push to screen", "report", push_row)

    songs = load(folder, "bench_song_page")

    def song_open():
        v = ms(find(songs, "BM_OpenSongPage"))
        drawn = ms(find(songs, "BM_OpenSongPageDrawnBySdl"), "real_time")
        row("Song page open (131 songs, first screenful drawn)",
            f"{fmt_ms(v)} headless, {fmt_ms(drawn)} drawn by SDL", "< 15 ms", max(v, drawn), 15.0)

    def song_scroll():
        worst = 0.0
        parts = []
        for arg in (8, 40, 220):
            v = ms(find(songs, f"BM_SongPageScrollStep/{arg}"))
            worst = max(worst, v)
            parts.append(f"{v * 1000:.1f} µs (step {arg})")
        row("Song page scroll step (CPU)", ", ".join(parts), "< 0.2 ms", worst, 0.2)

    def language():
        worst = 0.0
        parts = []
        for arg in (0, 1):
            v = ms(find(songs, f"BM_ChangeLanguageWithSongPageOpen/{arg}"))
            worst = max(worst, v)
            parts.append(f"{fmt_ms(v)} {'drawn' if arg else 'headless'}")
        row("Language change with the song page open", ", ".join(parts), "< 50 ms", worst, 50.0)

    attempt("Song page open", "< 15 ms", song_open)
    attempt("Song page scroll step", "< 0.2 ms", song_scroll)
    attempt("Language change", "< 50 ms", language)

    result = load(folder, "bench_result_scene")

    def result_build():
        normal = ms(find(result, "BM_ResultSceneBuildNormal"))
        challenge = ms(find(result, "BM_ResultSceneBuildChallenge"))
        row("Result scene build (CPU)", f"{fmt_ms(normal)} normal, {fmt_ms(challenge)} challenge", "< 20 ms",
            max(normal, challenge), 20.0)

    attempt("Result scene build", "< 20 ms", result_build)

    print("| what | figure | aim |")
    print("|---|---|---|")
    for what, figure, aim in rows:
        print(f"| {what} | {figure} | {aim} |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
