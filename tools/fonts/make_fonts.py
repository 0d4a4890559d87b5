"""Cuts the Noto fonts down to the characters each language needs and writes them to res/fonts.

Usage: make_fonts.py FONTS_DIR LICENCE_FILE   (run with Debian's python3, which has python3-fonttools)
"""

import concurrent.futures
import os
import sys
import tempfile

from fontTools import subset
from fontTools.merge import Merger
from fontTools.ttLib import TTFont

import charsets

NOTO_SANS = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"
NOTO_ARABIC = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"
NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
# Faces inside the CJK collection.
CJK_FACE = {"JP": 0, "KR": 1, "SC": 2, "TC": 3}


def subset_font(source, unicodes, output, font_number=0, hinting=True, all_features=False):
    options = subset.Options()
    options.name_IDs = ["*"]          # keep the copyright and licence records
    options.name_languages = ["*"]
    options.hinting = hinting
    options.font_number = font_number
    options.recalc_timestamp = False  # same bytes on every run
    if all_features:
        options.layout_features = ["*"]  # Arabic joins and places its marks through GSUB and GPOS
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(unicodes))
    subsetter.subset(font)
    subset.save_font(font, output, options)
    font.close()
    return output


def arabic_with_latin(output):
    """Noto Sans Arabic has no Latin letters, so the Latin of Noto Sans is merged in for names."""
    with tempfile.TemporaryDirectory(prefix="arpenwell-fonts-") as work:
        arabic = subset_font(NOTO_ARABIC, charsets.ARABIC | {0x20, 0xA0}, os.path.join(work, "arabic.ttf"),
                             hinting=False, all_features=True)
        latin = subset_font(NOTO_SANS, charsets.noto_sans(), os.path.join(work, "latin.ttf"),
                            hinting=False, all_features=True)
        merged = Merger().merge([arabic, latin])
        # The merger stamps the current time; keep the source's so reruns give the same bytes.
        source_head = TTFont(NOTO_ARABIC)["head"]
        merged["head"].created = source_head.created
        merged["head"].modified = source_head.modified
        merged.recalcTimestamp = False
        merged.save(output)
    return output


def cjk(face, chars, output):
    # Unhinted: the glyphs are drawn large enough that CFF hints buy nothing but bytes.
    return subset_font(NOTO_CJK, chars | charsets.CJK_COMMON, output, font_number=CJK_FACE[face], hinting=False)


DEBIAN_COPYRIGHT = "/usr/share/doc/fonts-noto-cjk/copyright"


def licence_text():
    """The fonts' own copyright records followed by the SIL Open Font License as Debian ships it."""
    notices = []
    for path, number in ((NOTO_SANS, 0), (NOTO_ARABIC, 0), (NOTO_CJK, CJK_FACE["SC"])):
        font = TTFont(path, fontNumber=number) if path.endswith(".ttc") else TTFont(path)
        name = font["name"]
        notices.append(f"{name.getDebugName(4)}: {name.getDebugName(0)}")
    with open(DEBIAN_COPYRIGHT, encoding="utf-8") as f:
        lines = f.read().split("\n")
    # The stand-alone "License:" paragraph is the one followed by the indented text.
    start = next(i + 1 for i, line in enumerate(lines[:-1])
                 if line == "License: SIL-1.1" and lines[i + 1].startswith(" "))
    body = []
    for line in lines[start:]:
        if not line.startswith(" "):
            break
        body.append("" if line == " ." else line[1:])
    header = ["The fonts in res/fonts are subsets of the Noto fonts (Debian packages fonts-noto-core and",
              "fonts-noto-cjk), cut down by tools/fonts/make_fonts.sh. NotoSansArabic-Regular.ttf also holds",
              "the Latin glyphs of Noto Sans. They are licensed under the SIL Open Font License 1.1:", ""]
    return "\n".join(header + notices + [""] + body).rstrip() + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_fonts.py FONTS_DIR LICENCE_FILE")
    out_dir, licence_file = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    os.makedirs(os.path.dirname(licence_file), exist_ok=True)
    with open(licence_file, "w", encoding="utf-8") as f:
        f.write(licence_text())
    jobs = [
        (subset_font, NOTO_SANS, charsets.noto_sans(), os.path.join(out_dir, "NotoSans-Regular.ttf"), 0, True, True),
        (arabic_with_latin, os.path.join(out_dir, "NotoSansArabic-Regular.ttf")),
        (cjk, "SC", charsets.gb2312(), os.path.join(out_dir, "NotoSansSC-Regular.otf")),
        (cjk, "TC", charsets.big5_common(), os.path.join(out_dir, "NotoSansTC-Regular.otf")),
        (cjk, "JP", charsets.jis_x_0208(), os.path.join(out_dir, "NotoSansJP-Regular.otf")),
        (cjk, "KR", charsets.ks_x_1001_hangul_and_symbols(), os.path.join(out_dir, "NotoSansKR-Regular.otf")),
    ]
    with concurrent.futures.ProcessPoolExecutor(max_workers=len(jobs)) as pool:
        futures = [pool.submit(job[0], *job[1:]) for job in jobs]
        for future in futures:
            path = future.result()
            print(f"{path}: {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
