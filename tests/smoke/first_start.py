#!/usr/bin/env python3
"""The program as a player starts it, without a display: from an empty
folder and an empty home, a few hundred frames with a screenshot. It must end
well, keep its state in the default writable folder, find every file it asks
for, and leave a picture of the intro with its texts drawn.

    first_start.py PROGRAM
"""

import os
import shutil
import subprocess
import sys
import tempfile

import pictures


def main():
    program = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="arpenwell-first-start.")
    env = dict(os.environ, HOME=os.path.join(work, "home"), SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    env.pop("XDG_DATA_HOME", None)
    run = os.path.join(work, "run")
    os.makedirs(run)
    # The timeout only ends a hung run.
    done = subprocess.run([program, "--frames", "300", "--screenshot", "shot.png",
                           "--score-server", "http://127.0.0.1:9/", "--promotion-server", "http://127.0.0.1:9/"],
                          cwd=run, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace", timeout=300)
    faults = []
    if done.returncode != 0:
        faults.append(f"exit {done.returncode}")
    missing = [line for line in done.stdout.splitlines() if "not found" in line or "lacks" in line]
    if missing:
        faults.append("files it could not find:\n  " + "\n  ".join(missing[:10]))
    if not os.path.isfile(os.path.join(work, "home", ".local", "share", "arpenwell", "UserDefault.sqlite")):
        faults.append("nothing kept in ~/.local/share/arpenwell")
    shot = os.path.join(run, "shot.png")
    if not os.path.isfile(shot):
        faults.append("no screenshot")
    elif not pictures.intro_texts_drawn(pictures.read_png(shot)):
        faults.append(f"the screenshot shows no intro texts ({shot})")
    if faults:
        print("arpenwell's first start failed: " + "; ".join(faults) + "\nits log:\n" + done.stdout[-4000:])
        print(f"(kept {work})")
        return 1
    shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
