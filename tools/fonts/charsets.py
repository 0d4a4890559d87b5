"""Character sets the fonts keep: each national standard set, taken from Python's own codecs."""


def _ranges(*pairs):
    out = set()
    for first, last in pairs:
        out.update(range(first, last + 1))
    return out


def _double_byte(codec, leads, trails, prefix=b""):
    """Every character a double-byte codec decodes from lead and trail bytes in the given ranges."""
    chars = set()
    for lead in leads:
        for trail in trails:
            try:
                text = (prefix + bytes([lead, trail])).decode(codec)
            except UnicodeDecodeError:
                continue
            if len(text) == 1:
                chars.add(ord(text))
    return chars


# Latin as names are written across Europe and the Americas, with the punctuation texts use.
LATIN = _ranges((0x20, 0x7E), (0xA0, 0xFF), (0x100, 0x17F), (0x180, 0x24F), (0x1E00, 0x1EFF))
MARKS = _ranges((0x2B0, 0x2FF), (0x300, 0x36F))
GREEK = _ranges((0x370, 0x3FF))
CYRILLIC = _ranges((0x400, 0x4FF), (0x500, 0x52F))
PUNCTUATION = _ranges((0x2000, 0x206F), (0x20A0, 0x20BF), (0x2100, 0x214F), (0x2190, 0x21FF),
                      (0x2200, 0x22FF), (0x25A0, 0x25FF), (0x2600, 0x26FF), (0xFFFD, 0xFFFD))

# Arabic, its supplements and the presentation forms; joiners and direction marks shape and order it.
ARABIC = _ranges((0x600, 0x6FF), (0x750, 0x77F), (0x8A0, 0x8FF), (0xFB50, 0xFDFF), (0xFE70, 0xFEFF),
                 (0x200C, 0x200F), (0x061C, 0x061C), (0x2066, 0x2069))

# The CJK faces also carry Latin, full-width forms and CJK punctuation for mixed names.
CJK_COMMON = LATIN | PUNCTUATION | _ranges((0x3000, 0x303F), (0xFF00, 0xFFEF))

ROWS = range(0xA1, 0xFF)


def gb2312():
    """GB 2312: 6763 hanzi and 682 symbols (EUC-CN, rows 0xA1-0xF7)."""
    return _double_byte("gb2312", range(0xA1, 0xF8), ROWS)


def big5_common():
    """Big5 symbols (rows 0xA1-0xA3) and its 5401 frequently used hanzi (0xA440-0xC67E)."""
    trails = list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))
    chars = _double_byte("big5", range(0xA1, 0xC6), trails)
    return chars | _double_byte("big5", [0xC6], range(0x40, 0x7F))


def jis_x_0208():
    """JIS X 0208 (EUC-JP two-byte rows) plus the half-width katakana of JIS X 0201."""
    return _double_byte("euc_jp", ROWS, ROWS) | _ranges((0xFF61, 0xFF9F))


def ks_x_1001_hangul_and_symbols():
    """KS X 1001 without its hanja rows: 2350 Hangul syllables, jamo and the symbol rows."""
    symbols = _double_byte("euc_kr", range(0xA1, 0xAD), ROWS)
    hangul = _double_byte("euc_kr", range(0xB0, 0xC9), ROWS)
    return symbols | hangul


def noto_sans():
    return LATIN | MARKS | GREEK | CYRILLIC | PUNCTUATION
