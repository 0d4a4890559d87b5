#!/usr/bin/env python3
"""The real window, pointer and display path: under a virtual X server of
its own, the program starts from an empty folder on a first start, a real
pointer click (xdotool) presses Play on the intro, and the game's board with
its START tile must come up on the X screen and in the program's own
screenshot, taken as it is asked to close.

    real_window.py PROGRAM START_LAYOUT

The Play button's place comes from the layout and the window's geometry.
Deadlines only end a hung run; every step waits for what it needs to see.
"""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pictures

DEADLINE_SECONDS = 180
SCREEN = (800, 1000)


class Failure(Exception):
    pass


def start_x_server(work):
    """Xvfb on a display number it finds free itself, its screen kept in a file."""
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        raise Failure("Xvfb and xdotool are needed (Debian packages xvfb and xdotool, "
                      "which scripts/setup.sh installs)")
    fb_dir = os.path.join(work, "screen")
    os.makedirs(fb_dir)
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                               "-nolisten", "tcp", "-fbdir", fb_dir],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=open(os.path.join(work, "xvfb.log"), "w"))
    os.close(write_end)
    number = b""
    end = time.monotonic() + 60
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0.0, end - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            os.close(read_end)
            return server, None, fb_dir
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip(), fb_dir


def stop(process):
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def xdotool(display, *args, timeout=60):
    done = subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, timeout=timeout)
    if done.returncode != 0:
        raise Failure(f"xdotool {' '.join(args)} failed: {done.stdout.strip()}")
    return done.stdout


def log_of(path):
    with open(path, errors="replace") as f:
        return f.read()[-4000:]


def play(program, layout, work):
    server, display, fb_dir = start_x_server(work)
    game = None
    try:
        if display is None:
            raise Failure("Xvfb did not start: " + log_of(os.path.join(work, "xvfb.log")))
        run = os.path.join(work, "run")
        os.makedirs(run)
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   HOME=os.path.join(work, "home"))
        env.pop("XDG_DATA_HOME", None)
        log_path = os.path.join(work, "arpenwell.log")
        game = subprocess.Popen([program, "--screenshot", "shot.png", "--score-server", "http://127.0.0.1:9/",
                                 "--promotion-server", "http://127.0.0.1:9/"],
                                cwd=run, env=env, stdout=open(log_path, "w"), stderr=subprocess.STDOUT)

        try:
            window = xdotool(display, "search", "--sync", "--onlyvisible", "--name", "^Arpenwell$").split()[0]
        except subprocess.TimeoutExpired:
            raise Failure("no Arpenwell window showed; its log:\n" + log_of(log_path))
        geometry = dict(line.split("=", 1) for line in xdotool(display, "getwindowgeometry", "--shell",
                                                                window).split())
        left, top = int(geometry["X"]), int(geometry["Y"])
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        box = pictures.Letterbox(width, height)
        (bx, by), (bw, bh) = pictures.button_in_layout(layout, "bg2", "playButton")
        centre = box.to_window(bx, by)
        size = (bw * box.scale, bh * box.scale)

        clicks, last_click = 0, None
        end = time.monotonic() + DEADLINE_SECONDS
        while True:
            if game.poll() is not None:
                raise Failure(f"arpenwell ended (exit {game.returncode}) before the game showed; its log:\n"
                              + log_of(log_path))
            screen = pictures.read_xwd(os.path.join(fb_dir, "Xvfb_screen0")).crop(left, top, width, height)
            if pictures.start_tile_shown(screen):
                if clicks == 0:
                    raise Failure("a START tile was seen on the screen before Play was pressed")
                break
            # A press while the button is still fading in finds it disabled: press again.
            if pictures.play_button_shown(screen, centre, size) and (
                    last_click is None or time.monotonic() - last_click > 1.0):
                xdotool(display, "mousemove", "--window", window, "--sync", str(centre[0]), str(centre[1]),
                        "click", "1")
                clicks, last_click = clicks + 1, time.monotonic()
            if time.monotonic() > end:
                what = ("the Play button never showed at %s in the %dx%d window" % (centre, width, height)
                        if clicks == 0 else f"no START tile showed after {clicks} clicks on Play")
                raise Failure(what + "; its log:\n" + log_of(log_path))
            time.sleep(0.2)

        # Asked to close, the program keeps the frame it was showing.
        game.send_signal(signal.SIGTERM)
        try:
            status = game.wait(timeout=60)
        except subprocess.TimeoutExpired:
            raise Failure("arpenwell did not end when asked to")
        if status != 0:
            raise Failure(f"arpenwell ended with {status}; its log:\n" + log_of(log_path))
        shot = os.path.join(run, "shot.png")
        if not os.path.isfile(shot):
            raise Failure("arpenwell wrote no screenshot as it closed")
        picture = pictures.read_png(shot)
        if not pictures.start_tile_shown(picture):
            raise Failure(f"arpenwell's own screenshot shows no START tile ({shot})")
    finally:
        stop(game)
        stop(server)


def main():
    program, layout = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix="arpenwell-real-window.")
    try:
        play(program, layout, work)
    except Failure as failure:
        print(f"real window: {failure}\n(kept {work})")
        return 1
    shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
