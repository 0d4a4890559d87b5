#!/usr/bin/env python3
"""Writes the particle files under res/particle from the table below (engine particle plist format)."""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

PARTICLES = {
    # The level-up fountain behind the tiles: gold and white stars rising from below the screen.
    "game_speed_up_particle.plist": {
        "maxParticles": 160, "duration": 2.5, "emissionRate": 60.0,
        "life": 3.0, "lifeVariance": 0.8,
        "startSize": 30.0, "startSizeVariance": 10.0, "endSize": 8.0, "endSizeVariance": 4.0,
        "startColor": [255, 214, 90, 255], "startColorVariance": [0, 30, 60, 0],
        "endColor": [255, 255, 255, 0],
        "speed": 620.0, "speedVariance": 160.0, "angle": 90.0, "angleVariance": 22.0,
        "gravity": [0.0, -120.0], "positionVariance": [300.0, 20.0],
        "tangentialAcceleration": 0.0, "tangentialAccelerationVariance": 40.0,
        "blendAdditive": True, "positionType": "relative", "autoRemoveOnFinish": True,
        "textureFileName": "particle_star.png",
    },
    # The win overlay's star burst; the overlay swaps in one of the youwin_star frames.
    "starexp.plist": {
        "maxParticles": 40, "duration": 0.15, "emissionRate": 400.0,
        "life": 1.1, "lifeVariance": 0.3,
        "startSize": 44.0, "startSizeVariance": 14.0, "endSize": 10.0, "endSizeVariance": 4.0,
        "startColor": [255, 255, 255, 255], "endColor": [255, 255, 255, 0],
        "speed": 520.0, "speedVariance": 200.0, "angle": 90.0, "angleVariance": 180.0,
        "gravity": [0.0, -500.0], "radialAcceleration": -120.0,
        "blendAdditive": False, "positionType": "relative", "autoRemoveOnFinish": True,
        "spriteFrameName": "youwin_star_1.png", "textureFileName": "particle_star.png",
    },
}


def value_xml(v):
    if isinstance(v, bool):
        return "<true/>" if v else "<false/>"
    if isinstance(v, int):
        return f"<integer>{v}</integer>"
    if isinstance(v, float):
        return f"<real>{v:g}</real>"
    if isinstance(v, str):
        return f"<string>{v}</string>"
    return "<array>" + "".join(value_xml(x) for x in v) + "</array>"


def plist_xml(keys):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>"]
    lines += [f"    <key>{k}</key>{value_xml(v)}" for k, v in keys.items()]
    return "\n".join(lines + ["</dict>", "</plist>", ""])


def main():
    out = os.path.join(sys.argv[1] if len(sys.argv) > 1 else ROOT, "res", "particle")
    os.makedirs(out, exist_ok=True)
    for name, keys in PARTICLES.items():
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(plist_xml(keys))
        print(name)


if __name__ == "__main__":
    main()
