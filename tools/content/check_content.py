#!/usr/bin/env python3
"""Check the game's content: tables, texts, song scores, pictures and flags.

Fails (exit status 1, one line per problem) on:
- a table that the game's reader would misread: not UTF-8, a byte order mark,
  CR line ends, an unclosed quote, a row with the wrong number of columns;
- table contents the game cannot use: the song table not 131 rows with ids
  equal to their row, a song without a positive tile beats or speed step, an
  unknown unlock kind, a level unlock outside 1 to 33 or more than three songs
  on one level, an achievement type outside the ten, a type whose rows are
  not together, targets not rising, a level table that is not 1, 2, 3 ...,
  a country code or flag number given twice;
- a text key without a text in some language, a translation that drops, adds
  or reorders a format placeholder, an achievement text without exactly one %d,
  an English text that copies a sentence key not listed as good English in
  tools/content/english_keys.txt;
- a text key used by the code (a literal key given to SetLanguageText,
  getLanguageText, displayMessage and the dialogs that translate their text)
  or by a layout label (res/csb) that language.csv does not translate;
- once res/song holds scores: a song whose score file is missing, a missing
  button_click_effect.txt, every score the song validator
  (tools/songs/validate.py) rejects, and the musical faults of song_rules.py:
  an accompaniment in another key than its melody, on-beat melody notes that
  mostly grate against the bass and chord under them, a part 3 with fewer taps
  a second than part 1 or 2, a part that repeats the tiles of the one before;
- once res/ holds song pictures or country flags (as files or as frames of a
  sprite sheet): a song picture or flag that is missing;
- once the song catalogues are in tools/content: tables that are not what
  tools/content/build_tables.py makes of them.

Usage: check_content.py [--root REPO]
"""

import argparse
import glob
import importlib.util
import json
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import build_tables  # noqa: E402
import song_rules  # noqa: E402
import tablecsv  # noqa: E402

LANGUAGE_NAMES = ["Simplified Chinese", "traditional Chinese", "English", "Spanish", "Russian",
                  "Portuguese", "German", "Korean", "Japanese", "French", "Italian", "Arabic"]
ACHIEVEMENT_TYPES = ["watch video", "buy coin", "star number", "crown number", "continue game",
                     "user coin unlock songs", "buy life", "collect coin", "Battle win times",
                     "Battle win coin"]
TABLE_WIDTHS = {
    "language.csv": 14,
    "language_table.csv": 14,
    "songBasicInfo.csv": 9,
    "achievement.csv": 5,
    "playerLevel.csv": 4,
    "country.csv": 4,
}
SONG_COUNT = 131
LAST_UNLOCK_LEVEL = 33
SONGS_PER_LEVEL = 3
FIRST_TEXT_ROW = 6
ENGLISH = 2 + LANGUAGE_NAMES.index("English")

# Calls that translate a literal key, and which argument holds it.
TRANSLATING_CALLS = [
    ("SetLanguageText", 1),
    ("getLanguageText", 0),
    ("displayMessage", 0),
    ("AlertDialogLayer::create", 0),
    ("LoadingDialogLayer::create", 0),
    ("showDisconnectAlertDialog", 0),
]

PLACEHOLDER = re.compile(r"%(?:%|[-+ #0]*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGaAcsp])")


class Report:
    def __init__(self):
        self.problems = []
        self.notes = []

    def error(self, where, text):
        self.problems.append(f"{where}: {text}")

    def note(self, text):
        self.notes.append(text)


def placeholders(text):
    """The conversions of a printf format in order, or None when a % is stray."""
    found = []
    pos = 0
    while True:
        i = text.find("%", pos)
        if i < 0:
            return found
        m = PLACEHOLDER.match(text, i)
        if not m:
            return None
        if m.group(0) != "%%":
            found.append(m.group(0))
        pos = m.end()


def has_words(text):
    return re.search(r"[^\W\d_]{2}", text) is not None


# ---- reading tables ----------------------------------------------------------

def load_table(report, db, name):
    path = os.path.join(db, name)
    if not os.path.exists(path):
        report.error(f"res/DB/{name}", "missing")
        return None
    rows, problems = tablecsv.read_file(path)
    for row, text in problems:
        report.error(f"res/DB/{name} row {row}", text)
    width = TABLE_WIDTHS[name]
    for i, row in enumerate(rows):
        if len(row) != width:
            report.error(f"res/DB/{name} row {i}", f"{len(row)} columns, expected {width}")
    if not rows:
        report.error(f"res/DB/{name}", "empty")
        return None
    return rows


def cell(row, col):
    return row[col] if col < len(row) else ""


def as_int(text):
    try:
        return int(text.strip())
    except ValueError:
        return None


def as_float(text):
    try:
        return float(text.strip())
    except ValueError:
        return None


# ---- texts ---------------------------------------------------------------------

def check_text_rows(report, where, rows, first):
    """Key -> texts (twelve) of a translation table; checks each row."""
    texts = {}
    for i in range(first, len(rows)):
        row = rows[i]
        key = cell(row, 1)
        w = f"{where} row {i}"
        if key == "":
            report.error(w, "empty key")
            continue
        if key in texts:
            report.error(w, f"key {key!r} given twice (the first row wins)")
            continue
        values = [cell(row, c) for c in range(2, 14)]
        texts[key] = values
        english = values[ENGLISH - 2]
        if cell(row, 0) != english:
            report.error(w, f"column 0 (the fallback) should repeat the English text of {key!r}")
        reference = placeholders(english)
        if reference is None:
            report.error(w, f"English text of {key!r} has a stray %: {english!r}")
        for lang, text in zip(LANGUAGE_NAMES, values):
            if text == "":
                report.error(w, f"key {key!r} has no {lang} text")
                continue
            got = placeholders(text)
            if got is None:
                report.error(w, f"{lang} text of {key!r} has a stray %: {text!r}")
            elif reference is not None and got != reference:
                report.error(w, f"{lang} text of {key!r} has placeholders {got}, English has {reference}")
    return texts


def check_language_file(report, rows):
    where = "res/DB/language.csv"
    if len(rows) < FIRST_TEXT_ROW:
        report.error(where, "needs rows 1 to 5 (names, display names, fonts, font scales, unread)")
        return {}, []
    names = rows[1][2:]
    if sorted(names) != sorted(LANGUAGE_NAMES) or len(set(names)) != len(names):
        report.error(f"{where} row 1", f"columns 2 on must be the twelve language names, are {names}")
    for col in range(2, 14):
        lang = cell(rows[1], col) or f"column {col}"
        if cell(rows[2], col) == "":
            report.error(f"{where} row 2", f"no display name for {lang}")
        if cell(rows[3], col) == "":
            report.error(f"{where} row 3", f"no font for {lang}")
        scale = as_float(cell(rows[4], col))
        if scale is None or not scale > 0:
            report.error(f"{where} row 4", f"font scale of {lang} is not a positive number")
    fonts = sorted({cell(rows[3], c) for c in range(2, 14) if cell(rows[3], c)})
    return check_text_rows(report, where, rows, FIRST_TEXT_ROW), fonts


def reads_as_sentence(key):
    return bool(placeholders(key)) or re.search(r"[.!?]$", key) is not None


def read_english_keys(root):
    path = os.path.join(root, "tools", "content", "english_keys.txt")
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")}


def check_english_texts(report, ui_texts, good_english):
    """A sentence key copied as its English text must be good English as it stands."""
    where = "res/DB/language.csv"
    for key, values in ui_texts.items():
        english = values[ENGLISH - 2]
        if english == key and reads_as_sentence(key) and key not in good_english:
            report.error(where, f"the English text of {key!r} copies its key; write it as a native speaker "
                                "would, or list the key in tools/content/english_keys.txt if it reads well")
    for key in sorted(good_english):
        if key not in ui_texts or ui_texts[key][ENGLISH - 2] != key:
            report.error("tools/content/english_keys.txt", f"{key!r} is no key whose English text repeats it")


def check_same_columns(report, language_rows, table_rows):
    if language_rows and table_rows and language_rows[0][2:] != table_rows[0][2:]:
        report.error("res/DB/language_table.csv row 0",
                     "the language columns must be those of language.csv (same header)")


# ---- songs ---------------------------------------------------------------------

def check_songs(report, rows, table_texts):
    where = "res/DB/songBasicInfo.csv"
    data = rows[1:]
    if len(data) != SONG_COUNT:
        report.error(where, f"{len(data)} songs, the game needs exactly {SONG_COUNT}")
    stems = set()
    per_level = {}
    for i, row in enumerate(data):
        w = f"{where} row {i + 1}"
        song_id = as_int(cell(row, 0))
        if song_id != i:
            report.error(w, f"id {cell(row, 0)!r} should equal the song index {i}")
        stem = cell(row, 1)
        if stem == "" or stem in stems:
            report.error(w, f"score stem {stem!r} empty or given twice")
        stems.add(stem)
        if cell(row, 2) == "":
            report.error(w, "no picture")
        for col, what in ((3, "name"), (4, "second text")):
            key = cell(row, col)
            if key not in table_texts:
                report.error(w, f"{what} key {key!r} is not in language_table.csv")
        for col, what in ((5, "tile beats"), (6, "speed step")):
            value = as_float(cell(row, col))
            if value is None or not value > 0:
                report.error(w, f"{what} {cell(row, col)!r} is not a positive number")
        kind, value = cell(row, 7), as_int(cell(row, 8))
        if kind == "level":
            if value is None or not 1 <= value <= LAST_UNLOCK_LEVEL:
                report.error(w, f"unlock level {cell(row, 8)!r} is outside 1 to {LAST_UNLOCK_LEVEL}")
            elif value > 1:
                per_level.setdefault(value, []).append(i)
        elif kind == "coin":
            if value is None or value <= 0:
                report.error(w, f"coin price {cell(row, 8)!r} is not a positive whole number")
        else:
            report.error(w, f"unlock kind {kind!r} is neither level nor coin")
    for level, songs in sorted(per_level.items()):
        if len(songs) > SONGS_PER_LEVEL:
            report.error(where, f"level {level} unlocks {len(songs)} songs {songs}; "
                                f"the level dialogs show at most {SONGS_PER_LEVEL}")
    return [cell(r, 1) for r in data], [cell(r, 2) for r in data], [cell(r, 3) for r in data]


def check_scores(report, root, stems):
    song_dir = os.path.join(root, "res", "song")
    scores = sorted(glob.glob(os.path.join(song_dir, "*.txt")))
    if not scores:
        report.note("res/song holds no scores yet: score checks skipped")
        return
    for stem in stems:
        if stem and not os.path.exists(os.path.join(song_dir, stem + ".txt")):
            report.error("res/DB/songBasicInfo.csv", f"score file res/song/{stem}.txt is missing")
    search = ["res"] + [os.path.join("res", d) for d in ("song", "music", "csb", "fonts", "texture", "pianoSound",
                                                         "plist", "DB", "particle", "armature")]
    if not any(os.path.exists(os.path.join(root, d, "button_click_effect.txt")) for d in search):
        report.error("res/song", "button_click_effect.txt (the notes of button presses) is missing")
    validator = os.path.join(root, "tools", "songs", "validate.py")
    if not os.path.exists(validator):
        report.error("tools/songs/validate.py", "missing: the scores in res/song cannot be checked")
        return
    started = time.monotonic()
    run = subprocess.run([sys.executable, validator, "--quiet"] + scores,
                         cwd=root, capture_output=True, text=True)
    seconds = time.monotonic() - started
    if run.returncode != 0:
        # The validator prints "name: ERROR" and then indented error and warning lines.
        current, flagged = None, False
        for line in run.stdout.splitlines():
            if not line.startswith(" ") and line.endswith(": ERROR"):
                current = line[: -len(": ERROR")]
            elif not line.startswith(" "):
                current = None
            elif current and line.strip().startswith("error:"):
                report.error(f"res/song/{current}", line.strip()[len("error:"):].strip())
                flagged = True
        if not flagged:
            tail = (run.stdout + run.stderr).strip().splitlines()[-5:]
            report.error("tools/songs/validate.py", f"failed (status {run.returncode}): " + " | ".join(tail))
    else:
        report.note(f"{len(scores)} scores pass the song validator, which parsed them and cut them "
                    f"into tiles in {seconds:.2f} s")
    check_music(report, validator, [s for s in scores if os.path.basename(s) != "button_click_effect.txt"])


def load_validator(path):
    spec = importlib.util.spec_from_file_location("song_validator", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def check_music(report, validator, scores):
    """Keys, harmony on the beat and rising parts of every score the validator reads."""
    validate = load_validator(validator)
    for path in scores:
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError):
            continue  # the validator has reported it
        song_rules.check_score(doc, validate, f"res/song/{os.path.basename(path)}", report.error)


# ---- pictures and flags --------------------------------------------------------

def resource_images(root):
    """Image names under res/: files, and frame names of the sprite-sheet plists."""
    names = set()
    res = os.path.join(root, "res")
    for dirpath, _, files in os.walk(res):
        for f in files:
            if f.lower().endswith(".png"):
                names.add(f)
            if f.endswith(".plist"):
                try:
                    with open(os.path.join(dirpath, f), encoding="utf-8", errors="replace") as fh:
                        names.update(re.findall(r"<key>([^<]+\.png)</key>", fh.read()))
                except OSError:
                    pass
    return names


def check_images(report, images, wanted, prefix, where, what):
    if not any(n.startswith(prefix) for n in images):
        report.note(f"res/ holds no {what} yet: not checked")
        return
    for name in wanted:
        if name and name not in images:
            report.error(where, f"{what[:-1]} {name!r} is neither a file nor a sprite frame under res/")


# ---- other tables ---------------------------------------------------------------

def check_achievements(report, rows, table_texts):
    where = "res/DB/achievement.csv"
    seen_types = []
    last_target = {}
    for i, row in enumerate(rows[1:], start=1):
        w = f"{where} row {i}"
        kind = cell(row, 0)
        if kind not in ACHIEVEMENT_TYPES:
            report.error(w, f"type {kind!r} is none of the ten")
            continue
        if seen_types and seen_types[-1] != kind and kind in seen_types:
            report.error(w, f"rows of type {kind!r} are not together (the list would show it twice)")
        if not seen_types or seen_types[-1] != kind:
            seen_types.append(kind)
        key = cell(row, 1)
        if key not in table_texts:
            report.error(w, f"text key {key!r} is not in language_table.csv")
        else:
            for lang, text in zip(LANGUAGE_NAMES, table_texts[key]):
                if placeholders(text) != ["%d"]:
                    report.error(w, f"{lang} text of {key!r} must hold exactly one %d: {text!r}")
        target = as_int(cell(row, 2))
        if target is None or target <= 0:
            report.error(w, f"target {cell(row, 2)!r} is not a positive whole number")
        elif kind in last_target and target <= last_target[kind]:
            report.error(w, f"target {target} does not rise above the level before ({last_target[kind]})")
        else:
            last_target[kind] = target
        for col, what in ((3, "lives"), (4, "coins")):
            value = as_int(cell(row, col))
            if value is None or value < 0:
                report.error(w, f"{what} {cell(row, col)!r} is not a whole number of 0 or more")
    for kind in ACHIEVEMENT_TYPES:
        if kind not in seen_types:
            report.error(where, f"no rows of type {kind!r}")


def check_levels(report, rows):
    where = "res/DB/playerLevel.csv"
    data = rows[1:]
    if len(data) <= LAST_UNLOCK_LEVEL:
        report.error(where, f"{len(data)} levels; every level up to {LAST_UNLOCK_LEVEL + 1} needs a row")
    last_need = 0
    for i, row in enumerate(data, start=1):
        w = f"{where} row {i}"
        if as_int(cell(row, 0)) != i:
            report.error(w, f"level {cell(row, 0)!r} should be {i} (the game reads row level - 1)")
        need = as_int(cell(row, 1))
        if need is None or need <= 0:
            report.error(w, f"needExp {cell(row, 1)!r} is not a positive whole number")
        elif need < last_need:
            report.error(w, f"needExp {need} falls below the level before ({last_need})")
        else:
            last_need = need
        for col, what in ((2, "coins"), (3, "lives")):
            value = as_int(cell(row, col))
            if value is None or value < 0:
                report.error(w, f"{what} {cell(row, col)!r} is not a whole number of 0 or more")


def check_countries(report, rows):
    where = "res/DB/country.csv"
    flags, codes = set(), set()
    files = []
    for i, row in enumerate(rows[1:], start=1):
        w = f"{where} row {i}"
        flag = as_int(cell(row, 1))
        code = cell(row, 3)
        if flag is None or flag <= 0:
            report.error(w, f"flag number {cell(row, 1)!r} is not a positive whole number")
        elif flag in flags:
            report.error(w, f"flag number {flag} given twice")
        else:
            flags.add(flag)
            files.append("country_flag%02d.png" % flag)
        if not re.fullmatch(r"[A-Z]{2}", code):
            report.error(w, f"country code {code!r} is not two capital letters")
        elif code in codes:
            report.error(w, f"country code {code} given twice (the first row wins)")
        codes.add(code)
    return files


# ---- keys used by code and layouts ---------------------------------------------

def _cpp_literal(arg):
    """The text of an argument that is one string literal (maybe std::string(...))."""
    arg = arg.strip()
    m = re.fullmatch(r'(?:std::string\s*\(\s*)?"((?:[^"\\]|\\.)*)"(?:\s*\))?', arg, re.S)
    if not m:
        return None
    try:
        return bytes(m.group(1), "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")
    except (UnicodeError, ValueError):
        return m.group(1)


def _call_arguments(text, start):
    """Arguments of the call whose '(' is at start, split at top-level commas."""
    args, depth, i, begin = [], 0, start, start + 1
    while i < len(text):
        ch = text[i]
        if ch in "\"'":
            j = i + 1
            while j < len(text) and text[j] != ch:
                j += 2 if text[j] == "\\" else 1
            i = j
        elif ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[begin:i])
                return args
        elif ch == "," and depth == 1:
            args.append(text[begin:i])
            begin = i + 1
        i += 1
    return args


def _strip_comments(text):
    out, i = [], 0
    while i < len(text):
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = len(text) if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = len(text) if j < 0 else j + 2
        elif text[i] in "\"'":
            j = i + 1
            while j < len(text) and text[j] != text[i]:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def code_keys(root):
    """(key, file:line) for every literal key the code translates."""
    found = []
    for path in sorted(glob.glob(os.path.join(root, "Classes", "**", "*.*"), recursive=True)):
        if not path.endswith((".cpp", ".h", ".hpp", ".cc")):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = _strip_comments(f.read())
        for name, arg_index in TRANSLATING_CALLS:
            for m in re.finditer(r"(?<!\w)" + re.escape(name) + r"\s*\(", text):
                args = _call_arguments(text, m.end() - 1)
                if arg_index < len(args):
                    key = _cpp_literal(args[arg_index])
                    if key is not None and key != "":
                        line = text.count("\n", 0, m.start()) + 1
                        found.append((key, f"{os.path.relpath(path, root)}:{line}"))
    return found


def _layout_texts_json(node, out):
    if isinstance(node, dict):
        for k, v in node.items():
            if k in ("text", "string") and isinstance(v, str):
                out.append(v)
            else:
                _layout_texts_json(v, out)
    elif isinstance(node, list):
        for v in node:
            _layout_texts_json(v, out)


def layout_texts(path):
    import json
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    out = []
    try:
        _layout_texts_json(json.loads(text), out)
        return out
    except ValueError:
        pass
    for m in re.finditer(r'\btext\s*[:=]\s*"((?:[^"\\]|\\.)*)"', text):
        out.append(m.group(1).replace('\\"', '"').replace("\\\\", "\\"))
    return out


def layout_keys(root, exempt):
    found = []
    for path in sorted(glob.glob(os.path.join(root, "res", "csb", "*.csb"))):
        for text in layout_texts(path):
            if has_words(text) and text not in exempt:
                found.append((text, os.path.relpath(path, root)))
    return found


def read_exempt(root):
    path = os.path.join(root, "tools", "content", "untranslated_texts.txt")
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")}


def check_used_keys(report, used, ui_texts, what):
    for key, where in used:
        if not has_words(key):
            continue
        if key not in ui_texts:
            report.error(where, f"{what} key {key!r} has no row in res/DB/language.csv")


def check_name_clashes(report, ui_texts, table_texts, names):
    """Song names are shown through SetLanguageText as keys; a UI key equal to one would replace it."""
    for key in names:
        for lang_i, name in enumerate(table_texts.get(key, [])):
            ui = ui_texts.get(name)
            if ui is not None and ui[lang_i] != name:
                report.error("res/DB/language.csv", f"key {name!r} is also the {LANGUAGE_NAMES[lang_i]} "
                                                    f"name of song {key!r}; the song would show {ui[lang_i]!r}")


def check_generated(report, root, db, content):
    catalogues = build_tables.default_catalogues(content)
    if not all(os.path.exists(p) for p in catalogues):
        report.note("song catalogues not in tools/content yet: generated tables not compared")
        return
    try:
        song_rows, text_rows = build_tables.build(catalogues, content, warn=report.note)
    except build_tables.BuildError as exc:
        report.error("tools/content/build_tables.py", str(exc))
        return
    for name, rows in (("songBasicInfo.csv", song_rows), ("language_table.csv", text_rows)):
        path = os.path.join(db, name)
        if os.path.exists(path):
            with open(path, encoding="utf-8", newline="") as f:
                if f.read() != tablecsv.format_rows(rows):
                    report.error(f"res/DB/{name}", "differs from what tools/content/build_tables.py "
                                                   "makes of the catalogues: run it")


# ---- main -----------------------------------------------------------------------

def check(root):
    report = Report()
    db = os.path.join(root, "res", "DB")
    content = os.path.join(root, "tools", "content")
    tables = {name: load_table(report, db, name) for name in TABLE_WIDTHS}

    ui_texts, fonts = {}, []
    if tables["language.csv"]:
        ui_texts, fonts = check_language_file(report, tables["language.csv"])
        check_english_texts(report, ui_texts, read_english_keys(root))
    table_texts = {}
    if tables["language_table.csv"]:
        table_texts = check_text_rows(report, "res/DB/language_table.csv", tables["language_table.csv"], 1)
        check_same_columns(report, tables["language.csv"], tables["language_table.csv"])

    images = resource_images(root)
    if tables["songBasicInfo.csv"]:
        stems, pictures, names = check_songs(report, tables["songBasicInfo.csv"], table_texts)
        check_scores(report, root, stems)
        check_images(report, images, pictures, "picture_", "res/DB/songBasicInfo.csv", "song pictures")
        check_name_clashes(report, ui_texts, table_texts, names)
    if tables["achievement.csv"]:
        check_achievements(report, tables["achievement.csv"], table_texts)
    if tables["playerLevel.csv"]:
        check_levels(report, tables["playerLevel.csv"])
    if tables["country.csv"]:
        flags = check_countries(report, tables["country.csv"])
        check_images(report, images, flags, "country_flag", "res/DB/country.csv", "country flags")

    font_dir = os.path.join(root, "res", "fonts")
    if os.path.isdir(font_dir) and os.listdir(font_dir):
        for font in fonts:
            if not os.path.exists(os.path.join(font_dir, font)):
                report.error("res/DB/language.csv row 3", f"font {font} is not in res/fonts")
    else:
        report.note("res/fonts is empty: font checks skipped")

    check_used_keys(report, code_keys(root), ui_texts, "code")
    check_used_keys(report, layout_keys(root, read_exempt(root)), ui_texts, "layout")
    check_generated(report, root, db, content)
    return report


def main(argv):
    ap = argparse.ArgumentParser(description="Check the game's tables, texts, scores and pictures.")
    ap.add_argument("--root", default=os.path.normpath(os.path.join(HERE, "..", "..")), help="repository root")
    args = ap.parse_args(argv)
    report = check(args.root)
    for note in report.notes:
        print(f"note: {note}")
    for problem in report.problems:
        print(f"error: {problem}")
    if report.problems:
        print(f"content check: {len(report.problems)} problems")
        return 1
    print("content check: no problems")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
