"""Reads the program's PNG screenshots and the virtual X server's screen, and
tells what a picture shows: the intro's texts, the intro's Play button, the
game's START tile. The design area (720 x 1280) is shown whole and centred
in the window, as the program letterboxes it."""

import json
import struct
import zlib

DESIGN_WIDTH = 720
DESIGN_HEIGHT = 1280


class Picture:
    """RGB pixels, rows top to bottom."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb  # bytes, 3 per pixel

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def crop(self, left, top, width, height):
        """The rectangle's pixels; black where it reaches past the picture."""
        rgb = bytearray(width * height * 3)
        x0, x1 = max(0, left), min(self.width, left + width)
        for y in range(max(0, top), min(self.height, top + height)):
            if x0 < x1:
                row = self.rgb[(y * self.width + x0) * 3:(y * self.width + x1) * 3]
                at = ((y - top) * width + x0 - left) * 3
                rgb[at:at + len(row)] = row
        return Picture(width, height, bytes(rgb))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """8-bit RGB or RGBA, not interlaced: what the program writes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos, idat, header = 8, [], None
    while pos + 8 <= len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError(f"{path} has no header")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB(A) without interlacing is read here")
    channels = 4 if colour == 6 else 3
    stride = width * channels
    raw = zlib.decompress(b"".join(idat))
    rgb = bytearray(width * height * 3)
    prev = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                up_left = prev[i - channels] if i >= channels else 0
                line[i] = (line[i] + _paeth(left, prev[i], up_left)) & 0xFF
        elif kind != 0:
            raise ValueError(f"{path}: unknown row filter {kind}")
        if channels == 3:
            rgb[y * width * 3:(y + 1) * width * 3] = line
        else:
            out = rgb[y * width * 3:(y + 1) * width * 3]
            out[0::3], out[1::3], out[2::3] = line[0::4], line[1::4], line[2::4]
            rgb[y * width * 3:(y + 1) * width * 3] = out
        prev = line
    return Picture(width, height, bytes(rgb))


def read_xwd(path):
    """A 24/32-bit TrueColor XWD image, as Xvfb keeps its screen (-fbdir)."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, colours = fields[14:17], fields[19]
    if bits_per_pixel != 32 or masks != (0xFF0000, 0xFF00, 0xFF):
        raise ValueError(f"{path}: only 32-bit pixels with 8-bit RGB are read here")
    pixels = data[header_size + colours * 12:]
    rgb = bytearray(width * height * 3)
    # Least significant byte first: blue, green, red, pad.
    blue, red = (0, 2) if byte_order == 0 else (3, 1)
    for y in range(height):
        line = pixels[y * bytes_per_line:y * bytes_per_line + width * 4]
        out = rgb[y * width * 3:(y + 1) * width * 3]
        out[0::3], out[1::3], out[2::3] = line[red::4], line[(blue + red) // 2::4], line[blue::4]
        rgb[y * width * 3:(y + 1) * width * 3] = out
    return Picture(width, height, bytes(rgb))


class Letterbox:
    """Where the design area sits in a window of the given size."""

    def __init__(self, width, height):
        self.scale = min(width / DESIGN_WIDTH, height / DESIGN_HEIGHT)
        self.left = (width - DESIGN_WIDTH * self.scale) / 2
        self.top = (height - DESIGN_HEIGHT * self.scale) / 2

    def to_window(self, x, y):
        """Design point (y up) to window pixel (y down)."""
        return (round(self.left + x * self.scale), round(self.top + (DESIGN_HEIGHT - y) * self.scale))


def button_in_layout(layout_path, *names):
    """Centre and size, in design points, of the node at the end of the name
    path in a layout file (the nodes above it neither scaled nor turned)."""
    with open(layout_path, encoding="utf-8") as f:
        node = json.load(f)["root"]
    x = y = 0.0
    for name in names:
        node = next((c for c in node.get("children", []) if c.get("name") == name), None)
        if node is None:
            raise ValueError(f"{layout_path} has no {'/'.join(names)}")
        px, py = node.get("position", [0, 0])
        x, y = x + px, y + py
        if name != names[-1] and (node.get("scale", 1) != 1 or node.get("rotation", 0) or node.get("size")):
            raise ValueError(f"{layout_path}: {name} is scaled, turned or sized; its children move with it")
    width, height = node.get("size", [0, 0])
    ax, ay = node.get("anchor", [0.5, 0.5])
    return (x + (0.5 - ax) * width, y + (0.5 - ay) * height), (width, height)


def _luminance(r, g, b):
    return (299 * r + 587 * g + 114 * b) // 1000


def _is_ink(r, g, b):
    """Text on the intro's light background: dark, or strongly coloured."""
    return _luminance(r, g, b) < 160 or max(r, g, b) - min(r, g, b) > 60


def intro_texts_drawn(picture):
    """At least two separate lines of text in the top quarter of the design
    area, where the intro's first texts come in. A blank, black or one-colour
    picture has none or one."""
    box = Letterbox(picture.width, picture.height)
    top = round(box.top)
    bottom = round(box.top + DESIGN_HEIGHT * box.scale / 4)
    left, right = round(box.left), round(box.left + DESIGN_WIDTH * box.scale)
    lines, in_line = 0, False
    for y in range(max(0, top), min(picture.height, bottom)):
        ink = sum(1 for x in range(left, right, 2) if _is_ink(*picture.pixel(x, y)))
        # A line of text: some ink, yet far from a full row of it.
        row_has_text = 3 <= ink <= (right - left) // 4
        if row_has_text and not in_line:
            lines += 1
        in_line = row_has_text
    return lines >= 2


def play_button_shown(picture, centre, size):
    """The intro's Play button drawn whole (its green at full strength) around
    `centre` (window pixels), the button `size` in window pixels."""
    cx, cy = centre
    w, h = size
    samples = green = 0
    for dx in (-0.4, -0.3, 0.3, 0.4):
        for dy in (-0.2, 0.0, 0.2):
            x, y = round(cx + dx * w), round(cy + dy * h)
            if 0 <= x < picture.width and 0 <= y < picture.height:
                samples += 1
                r, g, b = picture.pixel(x, y)
                green += g - r > 100 and g - b > 40
    return samples > 0 and green == samples


def start_tile_shown(picture):
    """A tile of the game board with a light label inside: a dark block that
    fills most of a column's width and a whole row's height, with light text
    across its middle. Plain tiles have no label; the intro's disk is round
    and narrower than a column at its edges."""
    box = Letterbox(picture.width, picture.height)
    column = DESIGN_WIDTH * box.scale / 4
    row = DESIGN_HEIGHT * box.scale / 4
    for c in range(4):
        x0 = box.left + c * column
        inside = range(max(0, round(x0 + 0.05 * column)), min(picture.width, round(x0 + 0.95 * column)))
        edges = (round(x0 + 0.12 * column), round(x0 + 0.88 * column))
        if not inside or edges[0] < 0 or edges[1] >= picture.width:
            continue
        first = last = None  # the solid rows of the block being followed
        for y in range(picture.height + 1):
            solid = text = False
            if y < picture.height:
                solid = all(_luminance(*picture.pixel(x, y)) < 80 for x in edges)
                # A row through the label: its letters may cover the edges.
                dark = sum(_luminance(*picture.pixel(x, y)) < 80 for x in inside)
                text = not solid and dark >= 0.25 * len(inside)
            if solid:
                first = y if first is None else first
                last = y
            elif not text and first is not None:
                if last - first + 1 >= 0.8 * row and _labelled(picture, inside, first, last + 1):
                    return True
                first = last = None
    return False


def _labelled(picture, inside, top, bottom):
    third = (bottom - top) // 3
    light = total = 0
    for y in range(top + third, bottom - third):
        for x in inside:
            total += 1
            light += _luminance(*picture.pixel(x, y)) > 200
    return total > 0 and light >= 0.03 * total
