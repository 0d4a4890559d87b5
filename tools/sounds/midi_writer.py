"""A minimal Standard MIDI File (format 0) writer: notes, programs, controllers, tempo."""

import struct

PPQ = 480


def _vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


class Sequence:
    """Events on beats; `end_beat` keeps the renderer running past the last note-off so tails ring out."""

    def __init__(self, bpm=120.0):
        self.bpm = bpm
        self._events = []  # (tick, order, bytes)
        self._order = 0
        self.end_beat = 0.0

    def _add(self, beat, data):
        tick = int(round(beat * PPQ))
        self._events.append((tick, self._order, data))
        self._order += 1
        self.end_beat = max(self.end_beat, beat)

    def program(self, channel, program, beat=0.0):
        self._add(beat, bytes([0xC0 | channel, program]))

    def control(self, channel, controller, value, beat=0.0):
        self._add(beat, bytes([0xB0 | channel, controller, value]))

    def note(self, channel, key, beat, length, velocity=100):
        self._add(beat, bytes([0x90 | channel, key, velocity]))
        # Note-offs sort after note-ons of the same tick so a repeated key restarts cleanly.
        self._add(beat + length, bytes([0x80 | channel, key, 0]))

    def hold_until(self, beat):
        self.end_beat = max(self.end_beat, beat)

    def to_bytes(self):
        tempo = int(round(60_000_000 / self.bpm))
        events = [(0, -1, b"\xFF\x51\x03" + tempo.to_bytes(3, "big"))]
        # Note-offs first at equal ticks, then everything else in insertion order.
        events += sorted(self._events, key=lambda e: (e[0], 0 if (e[2][0] & 0xF0) == 0x80 else 1, e[1]))
        end_tick = int(round(self.end_beat * PPQ))
        track = bytearray()
        now = 0
        for tick, _, data in events:
            track += _vlq(tick - now) + data
            now = tick
        track += _vlq(max(0, end_tick - now)) + b"\xFF\x2F\x00"
        header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, PPQ)
        return header + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)

    def write(self, path):
        with open(path, "wb") as f:
            f.write(self.to_bytes())
