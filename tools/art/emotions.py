"""The 48 chat emotions: round faces combined from eye and mouth shapes, with a few colour moods."""

EYES = ["dot", "happy", "wink", "heart", "star", "closed", "wide", "sleepy"]
MOUTHS = ["smile", "grin", "open", "o", "flat", "sad"]
FACES = [("#FFD84D", "#F0A81C"), ("#FFD84D", "#F0A81C"), ("#FFD84D", "#F0A81C"), ("#FF9C8A", "#E8664F"),
         ("#A9D8FF", "#5FA8E8"), ("#C9F2A6", "#7CC24E")]
INK = "#3A2E2A"


def _eye(kind, x, y, right):
    if kind == "dot":
        return f'<circle cx="{x}" cy="{y}" r="6" fill="{INK}"/>'
    if kind == "happy":
        return f'<path d="M{x - 8},{y + 3} Q{x},{y - 8} {x + 8},{y + 3}" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
    if kind == "wink":
        if right:
            return f'<path d="M{x - 8},{y} H{x + 8}" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
        return f'<circle cx="{x}" cy="{y}" r="6" fill="{INK}"/>'
    if kind == "heart":
        return (f'<path d="M{x},{y + 8} C{x - 12},{y} {x - 7},{y - 10} {x},{y - 4} C{x + 7},{y - 10} {x + 12},{y} {x},{y + 8} Z" '
                f'fill="#E8334F"/>')
    if kind == "star":
        return (f'<polygon points="{x},{y - 9} {x + 3},{y - 3} {x + 9},{y - 2} {x + 4},{y + 2} {x + 6},{y + 9} {x},{y + 5} '
                f'{x - 6},{y + 9} {x - 4},{y + 2} {x - 9},{y - 2} {x - 3},{y - 3}" fill="#FFFFFF" stroke="{INK}" stroke-width="2"/>')
    if kind == "closed":
        return f'<path d="M{x - 8},{y - 2} Q{x},{y + 7} {x + 8},{y - 2}" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
    if kind == "wide":
        return f'<circle cx="{x}" cy="{y}" r="9" fill="#FFFFFF" stroke="{INK}" stroke-width="2"/><circle cx="{x}" cy="{y + 1}" r="4" fill="{INK}"/>'
    return f'<path d="M{x - 8},{y} H{x + 8}" stroke="{INK}" stroke-width="4" stroke-linecap="round"/><path d="M{x - 6},{y + 5} H{x + 6}" stroke="{INK}" stroke-width="2" stroke-linecap="round" opacity="0.5"/>'


def _mouth(kind):
    if kind == "smile":
        return f'<path d="M32,60 Q48,74 64,60" fill="none" stroke="{INK}" stroke-width="4.5" stroke-linecap="round"/>'
    if kind == "grin":
        return f'<path d="M30,58 H66 Q64,78 48,78 Q32,78 30,58 Z" fill="{INK}"/><path d="M36,59 H60 V64 H36 Z" fill="#FFFFFF"/>'
    if kind == "open":
        return f'<ellipse cx="48" cy="66" rx="12" ry="9" fill="{INK}"/><ellipse cx="48" cy="70" rx="7" ry="4" fill="#E8667A"/>'
    if kind == "o":
        return f'<circle cx="48" cy="66" r="6" fill="none" stroke="{INK}" stroke-width="4"/>'
    if kind == "flat":
        return f'<path d="M36,66 H60" stroke="{INK}" stroke-width="4.5" stroke-linecap="round"/>'
    return f'<path d="M34,72 Q48,60 62,72" fill="none" stroke="{INK}" stroke-width="4.5" stroke-linecap="round"/>'


def emotion_svg(n):
    """Emotion n (1..48): each eye shape meets each mouth once; the face colour follows the mouth."""
    i = n - 1
    eye, mouth = EYES[i % len(EYES)], MOUTHS[i // len(EYES)]
    light, dark = FACES[i // len(EYES)]
    extra = ""
    if mouth == "sad" and eye in ("dot", "closed"):
        extra = '<path d="M66,44 q4,8 0,12 q-4,-4 0,-12 Z" fill="#5FB7FF"/>'
    if eye in ("happy", "heart", "wink"):
        extra += '<circle cx="24" cy="58" r="6" fill="#FF7F8F" opacity="0.5"/><circle cx="72" cy="58" r="6" fill="#FF7F8F" opacity="0.5"/>'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">'
            f'<defs><radialGradient id="face" cx="0.4" cy="0.35" r="0.7"><stop offset="0" stop-color="{light}"/>'
            f'<stop offset="1" stop-color="{dark}"/></radialGradient></defs>'
            f'<circle cx="48" cy="50" r="44" fill="{dark}"/><circle cx="48" cy="48" r="44" fill="url(#face)"/>'
            f'{_eye(eye, 34, 40, False)}{_eye(eye, 62, 40, True)}{_mouth(mouth)}{extra}</svg>')
