"""Song pictures: a square cover per song, designed from its title.

The title picks a colour pair and a motif (a record, keys, notes, waves, rings or a star), so
every song keeps its own look from one build to the next without any text in the art.
"""

import math
import zlib

PALETTES = [("#3A8DDE", "#7CC4FF"), ("#FF5C7C", "#FFA3B5"), ("#34C17A", "#8BE3B5"), ("#8E6CEF", "#C7B5FF"),
            ("#FF9A3D", "#FFD29E"), ("#23B5C9", "#8FE6F0"), ("#E0506B", "#FFC53D"), ("#2D6FC0", "#34C17A"),
            ("#1B1D23", "#5D6475"), ("#D0489B", "#FFB3DD"), ("#5567D8", "#9FB0FF"), ("#2AA198", "#B5E8C9")]
MOTIFS = ["record", "keys", "notes", "waves", "rings", "star"]
SIZE = 160


def _f(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


def _motif(kind, a, b, seed):
    s = SIZE
    if kind == "record":
        rings = "".join(f'<circle cx="80" cy="80" r="{r}" fill="none" stroke="#FFFFFF" stroke-opacity="0.08" stroke-width="2"/>'
                        for r in range(34, 62, 7))
        return (f'<circle cx="80" cy="80" r="62" fill="#1B1D23"/>{rings}<circle cx="80" cy="80" r="24" fill="{b}"/>'
                f'<circle cx="80" cy="80" r="5" fill="#FFFFFF"/>')
    if kind == "keys":
        out = "".join(f'<rect x="{18 + i * 31}" y="40" width="28" height="96" rx="5" fill="#FFFFFF"/>' for i in range(4))
        for i in range(3):
            out += f'<rect x="{36 + i * 31}" y="40" width="18" height="{52 + (seed >> i) % 14}" rx="4" fill="#1B1D23"/>'
        return out
    if kind == "notes":
        out = ""
        for i in range(3):
            x, y = 40 + i * 38, 104 - ((seed >> (2 * i)) % 4) * 14
            out += (f'<ellipse cx="{x}" cy="{y}" rx="13" ry="10" fill="#FFFFFF" transform="rotate(-20 {x} {y})"/>'
                    f'<rect x="{x + 9}" y="{y - 58}" width="5" height="58" fill="#FFFFFF"/>')
        return out + '<path d="M49,48 L125,30 V40 L49,58 Z" fill="#FFFFFF" opacity="0.9"/>'
    if kind == "waves":
        out = ""
        for i in range(4):
            y = 50 + i * 20
            amp = 8 + (seed >> i) % 10
            out += (f'<path d="M10,{y} q17.5,-{amp} 35,0 t35,0 t35,0 t35,0 t35,0" fill="none" stroke="#FFFFFF" '
                    f'stroke-width="6" stroke-linecap="round" opacity="{_f(0.95 - i * 0.18)}"/>')
        return out
    if kind == "rings":
        out = ""
        for i in range(3):
            cx, cy = 50 + ((seed >> (3 * i)) % 60), 50 + ((seed >> (3 * i + 7)) % 60)
            out += f'<circle cx="{cx}" cy="{cy}" r="{22 + i * 9}" fill="none" stroke="#FFFFFF" stroke-width="7" opacity="0.75"/>'
        return out
    pts = []
    for i in range(10):
        r = 52 if i % 2 == 0 else 22
        ang = math.radians(-90 + i * 36 + (seed % 30))
        pts.append(f"{_f(80 + r * math.cos(ang))},{_f(82 + r * math.sin(ang))}")
    return f'<polygon points="{" ".join(pts)}" fill="#FFFFFF" stroke="{b}" stroke-width="4" stroke-linejoin="round"/>'


def picture_svg(title):
    seed = zlib.crc32(title.encode("utf-8"))
    a, b = PALETTES[seed % len(PALETTES)]
    kind = MOTIFS[(seed >> 8) % len(MOTIFS)]
    tilt = (seed >> 16) % 2
    x2, y2 = ("1", "1") if tilt else ("0", "1")
    deco = "".join(f'<circle cx="{(seed >> (k * 5)) % SIZE}" cy="{(seed >> (k * 5 + 3)) % SIZE}" r="{3 + k}" fill="#FFFFFF" '
                   f'opacity="0.25"/>' for k in range(4))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">'
            f'<defs><linearGradient id="bg" x1="0" y1="0" x2="{x2}" y2="{y2}"><stop offset="0" stop-color="{b}"/>'
            f'<stop offset="1" stop-color="{a}"/></linearGradient></defs>'
            f'<rect width="{SIZE}" height="{SIZE}" rx="24" fill="url(#bg)"/>{deco}{_motif(kind, a, b, seed)}</svg>')
