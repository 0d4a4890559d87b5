#!/usr/bin/env python3
"""Build res/DB/songBasicInfo.csv and res/DB/language_table.csv.

Sources, all in tools/content/:
  catalogue-a.csv, catalogue-b.csv   the songs (index, stem, title, composer,
                                     origin, tileBeats, speedStep), by the
                                     songs' authors
  song_titles.csv                    each song's title in the other eleven
                                     languages, and for a traditional song the
                                     kind of song shown as its second text
  song_authors.csv                   composers and kinds of song, translated
  achievement_texts.csv              the achievement task texts, translated

Run it again whenever a catalogue changes; it fails, naming what is missing,
when a song has no translation.

Unlocks: songs 0 and 1 are free; the songs in COIN_SONGS are sold for coins;
every other song unlocks at a player level from 2 to 33, at most three songs a
level, in the order of difficulty (the two catalogues each run from easy to
hard, so they are interleaved). The coin songs cost from 200 to 1500 coins in
the same order.

Song pictures are sprite frames named "picture_<stem>.png".
"""

import argparse
import os
import sys

import tablecsv

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))

LANGUAGES = ["zh-Hans", "zh-Hant", "en", "es", "ru", "pt", "de", "ko", "ja", "fr", "it", "ar"]
SONG_COUNT = 131
FREE_SONGS = 2
FIRST_LEVEL, LAST_LEVEL = 2, 33
SONGS_PER_LEVEL = 3
COIN_PRICE_FIRST, COIN_PRICE_LAST, COIN_PRICE_STEP = 200, 1500, 50
PICTURE_FORMAT = "picture_%s.png"
TRADITIONAL = "traditional"

# Well-known tunes, sold for coins (the song list marks them "HOT").
COIN_SONGS = {
    "when_the_saints", "auld_lang_syne", "sakura_sakura", "greensleeves", "la_cucaracha",
    "silent_night", "bella_ciao", "drunken_sailor", "scarborough_fair", "deck_the_halls",
    "jasmine_flower", "korobeiniki", "we_wish_you_a_merry_christmas",
    "can_can", "fur_elise", "canon_in_d", "swan_lake", "blue_danube", "eine_kleine_nachtmusik",
    "habanera", "clair_de_lune", "gymnopedie_1", "hallelujah", "the_entertainer", "symphony_5",
    "hall_of_the_mountain_king", "symphony_40", "nocturne_op9_no2", "william_tell",
    "turkish_march", "flight_of_the_bumblebee", "toccata_and_fugue", "moonlight_sonata", "radetzky_march",
    "ride_of_the_valkyries",
}

SONG_HEADER = ["id", "score", "picture", "name", "author", "tileBeats", "speedStep", "unlock", "unlockValue"]
TABLE_HEADER = ["fallback", "key"] + LANGUAGES


class BuildError(Exception):
    pass


def read_rows(path):
    if not os.path.exists(path):
        raise BuildError(f"{path}: missing")
    rows, problems = tablecsv.read_file(path)
    if problems:
        raise BuildError("; ".join(f"{path} row {r}: {p}" for r, p in problems))
    if not rows:
        raise BuildError(f"{path}: empty")
    return rows


def read_keyed(path, columns):
    """Rows of a source table as dicts by header name, checked for width."""
    rows = read_rows(path)
    header = rows[0]
    missing = [c for c in columns if c not in header]
    if missing:
        raise BuildError(f"{path}: header lacks {', '.join(missing)}")
    out = []
    for n, row in enumerate(rows[1:], start=2):
        if len(row) != len(header):
            raise BuildError(f"{path} line {n}: {len(row)} fields, the header has {len(header)}")
        out.append(dict(zip(header, row)))
    return out


def positive_number(text, what):
    try:
        value = float(text)
    except ValueError:
        raise BuildError(f"{what}: {text!r} is not a number")
    if not value > 0:
        raise BuildError(f"{what}: {text!r} is not positive")
    return text


def read_catalogues(paths):
    songs = []
    for path in paths:
        for row in read_keyed(path, ["index", "stem", "title", "composer", "tileBeats", "speedStep"]):
            where = f"{os.path.basename(path)} song {row['index']!r}"
            try:
                row["index"] = int(row["index"])
            except ValueError:
                raise BuildError(f"{where}: index is not a number")
            positive_number(row["tileBeats"], f"{where} tileBeats")
            positive_number(row["speedStep"], f"{where} speedStep")
            row["catalogue"] = path
            songs.append(row)
    songs.sort(key=lambda s: s["index"])
    indexes = [s["index"] for s in songs]
    if indexes != list(range(SONG_COUNT)):
        missing = sorted(set(range(SONG_COUNT)) - set(indexes))
        doubled = sorted({i for i in indexes if indexes.count(i) > 1})
        extra = sorted(i for i in set(indexes) if not 0 <= i < SONG_COUNT)
        raise BuildError(f"the catalogues must hold songs 0 to {SONG_COUNT - 1} once each "
                         f"(missing {missing}, twice {doubled}, out of range {extra})")
    for field in ("stem", "title"):
        seen = {}
        for s in songs:
            if s[field] in seen:
                raise BuildError(f"songs {seen[s[field]]} and {s['index']} share the {field} {s[field]!r}")
            seen[s[field]] = s["index"]
    return songs


def difficulty_order(songs):
    """Songs after the free ones, the two catalogues interleaved by their own order."""
    by_catalogue = {}
    for s in songs:
        by_catalogue.setdefault(s["catalogue"], []).append(s)
    ranked = []
    for members in by_catalogue.values():
        for rank, s in enumerate(members):
            ranked.append((rank / max(1, len(members) - 1), s["index"], s))
    ranked.sort(key=lambda r: (r[0], r[1]))
    return [s for _, _, s in ranked if s["index"] >= FREE_SONGS]


def plan_unlocks(songs, coin_stems):
    """index -> (kind, value)."""
    plan = {s["index"]: ("level", 1) for s in songs if s["index"] < FREE_SONGS}
    order = difficulty_order(songs)
    coin = [s for s in order if s["stem"] in coin_stems]
    level = [s for s in order if s["stem"] not in coin_stems]
    levels = LAST_LEVEL - FIRST_LEVEL + 1
    if len(level) > levels * SONGS_PER_LEVEL:
        raise BuildError(f"{len(level)} level songs do not fit {SONGS_PER_LEVEL} a level on levels "
                         f"{FIRST_LEVEL} to {LAST_LEVEL}; sell more songs for coins")
    for j, s in enumerate(level):
        plan[s["index"]] = ("level", FIRST_LEVEL + j * levels // len(level))
    for k, s in enumerate(coin):
        share = k / max(1, len(coin) - 1)
        price = COIN_PRICE_FIRST + (COIN_PRICE_LAST - COIN_PRICE_FIRST) * share
        plan[s["index"]] = ("coin", int(round(price / COIN_PRICE_STEP)) * COIN_PRICE_STEP)
    return plan


def build(catalogue_paths, content_dir=HERE, warn=None):
    """(songBasicInfo rows, language_table rows); warnings go to warn(text)."""
    warn = warn or (lambda text: None)
    songs = read_catalogues(catalogue_paths)
    titles = {r["stem"]: r for r in read_keyed(os.path.join(content_dir, "song_titles.csv"),
                                                ["stem", "title", "author"] + [l for l in LANGUAGES if l != "en"])}
    authors = {r["key"]: r for r in read_keyed(os.path.join(content_dir, "song_authors.csv"),
                                                ["key"] + [l for l in LANGUAGES if l != "en"])}
    unknown_coin = sorted(COIN_SONGS - {s["stem"] for s in songs})
    if unknown_coin:
        warn(f"coin songs not in the catalogues: {', '.join(unknown_coin)}")
    plan = plan_unlocks(songs, COIN_SONGS)

    errors = []
    song_rows = [SONG_HEADER]
    text_rows = []
    texts_seen = {}

    def add_text(key, texts, where):
        if key in texts_seen:
            if texts_seen[key] != texts:
                errors.append(f"{where}: key {key!r} already has other translations")
            return
        texts_seen[key] = texts
        text_rows.append([texts[LANGUAGES.index("en")], key] + texts)

    for s in songs:
        t = titles.get(s["stem"])
        if t is None:
            errors.append(f"song {s['index']} ({s['stem']}): no row in song_titles.csv")
            continue
        if t["title"] != s["title"]:
            warn(f"song {s['index']} ({s['stem']}): catalogue title {s['title']!r}, "
                 f"song_titles.csv has {t['title']!r}; check the translations")
        add_text(s["title"], [s["title"] if l == "en" else t[l] for l in LANGUAGES], f"song {s['index']}")
        author = s["composer"]
        if author.lower() == TRADITIONAL:
            author = t["author"] or TRADITIONAL
        a = authors.get(author)
        if a is None:
            errors.append(f"song {s['index']} ({s['stem']}): author {author!r} not in song_authors.csv")
            continue
        add_text(author, [author if l == "en" else a[l] for l in LANGUAGES], f"song {s['index']} author")
        kind, value = plan[s["index"]]
        song_rows.append([s["index"], s["stem"], PICTURE_FORMAT % s["stem"], s["title"], author,
                          s["tileBeats"], s["speedStep"], kind, value])

    for r in read_keyed(os.path.join(content_dir, "achievement_texts.csv"), TABLE_HEADER):
        add_text(r["key"], [r[l] for l in LANGUAGES], f"achievement text {r['key']!r}")

    for row in text_rows:
        for lang, text in zip(LANGUAGES, row[2:]):
            if text == "":
                errors.append(f"key {row[1]!r}: no {lang} text")
    if errors:
        raise BuildError("\n".join(errors))
    return song_rows, [TABLE_HEADER] + text_rows


def default_catalogues(content_dir=HERE):
    return [os.path.join(content_dir, f"catalogue-{part}.csv") for part in ("a", "b")]


def main(argv):
    ap = argparse.ArgumentParser(description="Build the song table and the second translation table.")
    ap.add_argument("--catalogue", action="append", help="catalogue file (default: tools/content/catalogue-a.csv and -b.csv)")
    ap.add_argument("--out", default=os.path.join(REPO, "res", "DB"), help="folder of the tables (default res/DB)")
    args = ap.parse_args(argv)
    catalogues = args.catalogue or default_catalogues()
    try:
        song_rows, text_rows = build(catalogues, warn=lambda t: print(f"warning: {t}", file=sys.stderr))
        os.makedirs(args.out, exist_ok=True)
        tablecsv.write_file(os.path.join(args.out, "songBasicInfo.csv"), song_rows)
        tablecsv.write_file(os.path.join(args.out, "language_table.csv"), text_rows)
    except (BuildError, tablecsv.TableError) as exc:
        print(f"build_tables: {exc}", file=sys.stderr)
        return 1
    print(f"wrote {len(song_rows) - 1} songs and {len(text_rows) - 1} translated keys to {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
