"""Tests of the content checker and the table reader, on a copy of the real tables."""

import json
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)

import check_content  # noqa: E402
import song_rules  # noqa: E402
import tablecsv  # noqa: E402

sys.path.insert(0, os.path.join(REPO, "tools", "songs"))
import validate  # noqa: E402


def edit_table(root, name, change):
    path = os.path.join(root, "res", "DB", name)
    rows, _ = tablecsv.read_file(path)
    change(rows)
    tablecsv.write_file(path, rows)


def write(root, rel, text, mode="w"):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode) as f:
        f.write(text)


def row_of_key(rows, key):
    return next(r for r in rows if len(r) > 1 and r[1] == key)


GOOD_SCORE = '{"baseBpm": 90, "musics": [%s]}' % ",".join(
    '{"id": %d, "baseBeats": 1, "scores": ["c1[K],e1[K],g1[J]", "(C-1~G-1)[R]"]}' % i for i in (1, 2, 3))


class CheckerTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        shutil.copytree(os.path.join(REPO, "res", "DB"), os.path.join(self.root, "res", "DB"))
        os.makedirs(os.path.join(self.root, "res", "song"))
        content = os.path.join(self.root, "tools", "content")
        os.makedirs(content)
        for name in os.listdir(HERE):
            if name.endswith(".csv") and not name.startswith("catalogue-") or name == "english_keys.txt":
                shutil.copy(os.path.join(HERE, name), content)

    def tearDown(self):
        shutil.rmtree(self.root)

    def problems(self):
        return check_content.check(self.root).problems

    def assertProblem(self, fragment):
        found = self.problems()
        self.assertTrue(any(fragment in p for p in found), f"no problem with {fragment!r} in {found}")

    def test_the_real_tables_pass(self):
        self.assertEqual(self.problems(), [])

    def test_table_faults(self):
        cases = [
            ("row with a column too few", "achievement.csv", lambda r: r[3].pop(), "4 columns, expected 5"),
            ("song id not its index", "songBasicInfo.csv", lambda r: r[5].__setitem__(0, "77"), "should equal the song index 4"),
            ("zero tile beats", "songBasicInfo.csv", lambda r: r[3].__setitem__(5, "0"), "tile beats '0'"),
            ("unknown unlock kind", "songBasicInfo.csv", lambda r: r[3].__setitem__(7, "free"), "neither level nor coin"),
            ("unlock level past 33", "songBasicInfo.csv", lambda r: r[3].__setitem__(8, "34"), "outside 1 to 33"),
            ("four songs on one level", "songBasicInfo.csv",
             lambda r: [row.__setitem__(8, "5") for row in r[3:7] if row[7] == "level"], "the level dialogs show at most 3"),
            ("song table one row short", "songBasicInfo.csv", lambda r: r.pop(), "130 songs"),
            ("name key without translation", "songBasicInfo.csv", lambda r: r[2].__setitem__(3, "No Such Song"), "not in language_table.csv"),
            ("achievement rows apart", "achievement.csv", lambda r: r.append(list(r[1])), "are not together"),
            ("achievement targets falling", "achievement.csv", lambda r: r[2].__setitem__(2, "1"), "does not rise"),
            ("unknown achievement type", "achievement.csv", lambda r: r[1].__setitem__(0, "watch videos"), "none of the ten"),
            ("level rows out of order", "playerLevel.csv", lambda r: r[3].__setitem__(0, "7"), "should be 3"),
            ("too few levels", "playerLevel.csv", lambda r: r.__delitem__(slice(20, None)), "every level up to 34"),
            ("country code twice", "country.csv", lambda r: r[2].__setitem__(3, r[1][3]), "given twice"),
            ("language name misspelt", "language.csv", lambda r: r[1].__setitem__(3, "Traditional Chinese"), "twelve language names"),
            ("font scale missing", "language.csv", lambda r: r[4].__setitem__(5, ""), "font scale"),
        ]
        for label, table, change, fragment in cases:
            with self.subTest(label):
                self.setUp()
                edit_table(self.root, table, change)
                self.assertProblem(fragment)
                self.tearDown()
        self.setUp()

    def test_text_faults(self):
        cases = [
            ("missing translation", "language.csv", "Best score: %d", 6, "", "has no Russian text"),
            ("dropped placeholder", "language.csv", "Best score: %d", 6, "Rekord", "placeholders [], English has ['%d']"),
            ("reordered placeholders", "language.csv", "Do you spend %d coins to unlock '%s'?", 10, "「%s」を%dで？",
             "placeholders ['%s', '%d']"),
            ("stray percent", "language.csv", "Play", 2, "100% Play", "stray %"),
            ("achievement text without %d", "language_table.csv", "Buy %d lives", 8, "Leben kaufen", "exactly one %d"),
            ("fallback column out of step", "language.csv", "Play", 0, "Go", "column 0 (the fallback)"),
            ("a clumsy key copied as English", "language.csv", "Unlock success!", 4, "Unlock success!",
             "copies its key"),
            ("an allowed key given an English text", "language.csv", "New record!", 4, "A new record!",
             "no key whose English text repeats it"),
        ]
        for label, table, key, col, text, fragment in cases:
            with self.subTest(label):
                self.setUp()
                edit_table(self.root, table, lambda r: row_of_key(r, key).__setitem__(col, text))
                self.assertProblem(fragment)
                self.tearDown()
        self.setUp()

    def test_file_format_faults(self):
        path = os.path.join(self.root, "res", "DB", "country.csv")
        with open(path, "rb") as f:
            good = f.read()
        cases = [
            ("CR LF line ends", good.replace(b"\n", b"\r\n"), "CR characters"),
            ("byte order mark", b"\xef\xbb\xbf" + good, "byte order mark"),
            ("unclosed quote", good + b'Nowhere;"7;NWH;NW\n', "no closing quote"),
            ("not UTF-8", good + b"Caf\xe9;300;CAF;CF\n", "not UTF-8"),
        ]
        for label, data, fragment in cases:
            with self.subTest(label):
                with open(path, "wb") as f:
                    f.write(data)
                self.assertProblem(fragment)
        with open(path, "wb") as f:
            f.write(good)

    def test_code_keys(self):
        write(self.root, "Classes/dialogs/Sample.cpp", "\n".join([
            'void f() {',
            '  SetLanguageText(root->getChildByName("a"), "Not in the table", -1);',
            '  SetLanguageText(label, "Play", 320);',
            '  Manager::displayMessage("Not enough coins!");',
            '  auto t = Manager::getLanguageText(std::string("Missing too"), {});',
            '  // Manager::displayMessage("Commented out");',
            '  SetLanguageText(label, "", -1);',
            '  SetLanguageText(label, name, -1);',
            '  Manager::getLanguageText("%d", {});',
            '}',
        ]))
        found = self.problems()
        self.assertEqual(sorted(p.split(": ", 1)[0] for p in found),
                         ["Classes/dialogs/Sample.cpp:2", "Classes/dialogs/Sample.cpp:5"], found)
        self.assertIn("'Not in the table'", found[0] + found[1])

    def test_layout_keys(self):
        write(self.root, "res/csb/sample.csb",
              '{"name": "root", "children": [{"kind": "text", "name": "t", "text": "Unknown label"},'
              ' {"kind": "text", "name": "n", "text": "0"}, {"kind": "text", "text": "Resume"}]}')
        self.assertProblem("layout key 'Unknown label'")
        self.assertEqual(len(self.problems()), 1)
        write(self.root, "tools/content/untranslated_texts.txt", "# shown as it stands\nUnknown label\n")
        self.assertEqual(self.problems(), [])

    def test_scores_are_checked_once_there_are_any(self):
        self.assertEqual(self.problems(), [])
        write(self.root, "res/song/jingle_bells.txt", GOOD_SCORE)
        found = self.problems()
        self.assertTrue(any("twinkle_twinkle_little_star.txt is missing" in p for p in found), found)
        self.assertFalse(any("jingle_bells.txt is missing" in p for p in found))
        self.assertTrue(any("validate.py" in p and "missing" in p for p in found), found)
        self.assertTrue(any("button_click_effect.txt" in p for p in found), found)

    def test_score_faults_come_from_the_validator(self):
        validator = os.path.join(REPO, "tools", "songs", "validate.py")
        if not os.path.exists(validator):
            self.skipTest("the song validator is not in this tree")
        os.makedirs(os.path.join(self.root, "tools", "songs"))
        shutil.copy(validator, os.path.join(self.root, "tools", "songs"))
        write(self.root, "res/song/jingle_bells.txt", GOOD_SCORE.replace("e1[K]", "x9[K]", 1))
        self.assertProblem("res/song/jingle_bells.txt")

    def test_pictures_are_checked_once_there_are_any(self):
        self.assertEqual(self.problems(), [])
        write(self.root, "res/plist/songpicture_1.plist",
              "<plist><dict><key>frames</key><dict><key>picture_jingle_bells.png</key><dict/></dict></dict></plist>")
        found = self.problems()
        self.assertTrue(any("picture_twinkle_twinkle_little_star.png" in p for p in found), found)
        self.assertFalse(any("'picture_jingle_bells.png'" in p for p in found))

    def test_flags_are_checked_once_there_are_any(self):
        write(self.root, "res/texture/country_flag01.png", b"", "wb")
        found = self.problems()
        self.assertTrue(any("country_flag02.png" in p for p in found), found)
        self.assertTrue(any("country_flag100.png" in p for p in found), found)
        self.assertFalse(any("country_flag01.png" in p for p in found))

    def test_generated_tables_follow_the_catalogues(self):
        rows = [["index", "stem", "title", "composer", "origin", "tileBeats", "speedStep"]]
        songs, _ = tablecsv.read_file(os.path.join(self.root, "res", "DB", "songBasicInfo.csv"))
        titles = {r[0]: r for r in tablecsv.read_file(os.path.join(HERE, "song_titles.csv"))[0][1:]}
        for r in songs[1:]:
            composer = "traditional" if titles[r[1]][2] else r[4]
            rows.append([r[0], r[1], r[3], composer, "", r[5], r[6]])
        content = os.path.join(self.root, "tools", "content")
        tablecsv.write_file(os.path.join(content, "catalogue-a.csv"), rows[:67])
        tablecsv.write_file(os.path.join(content, "catalogue-b.csv"), rows[:1] + rows[67:])
        self.assertEqual(self.problems(), [])
        rows[5][5] = "0.25"
        tablecsv.write_file(os.path.join(content, "catalogue-a.csv"), rows[:67])
        self.assertProblem("run it")


# A tune in F major (its B flats tell it from C major), in three parts of rising density.
F_TUNE = "f1[K],g1[K],a1[K],#a1[K],c2[K],a1[K],f1[J],#a1[K],a1[K],g1[K],e1[K],f1[J]"
F_TUNE_PARTS = [F_TUNE, F_TUNE.replace("f1[J]", "<f1[L],a1[L]>,f1[K]", 1), F_TUNE.replace("a1[K]", "<a1[L],g1[L]>")]
CHORDS = {"C": ("c", "(e~g)"), "G": ("G-1", "(b~d1)"), "F": ("f", "(a~c1)"), "C7": ("c", "(e~#a)"),
          "Db": ("#c", "(f~#g)")}


def accompaniment(*chords):
    """A bass note and a chord of one beat each per chord symbol."""
    return ",".join(f"{bass}[K],{chord}[K]" for bass, chord in (CHORDS[c] for c in chords))


def song(melodies, accomp, base_beats=(1, 1, 1)):
    return {"baseBpm": 100, "musics": [{"id": i + 1, "baseBeats": base_beats[i], "scores": [melodies[i], accomp]}
                                       for i in range(3)]}


IN_KEY = accompaniment("F", "C7", "F", "F", "C7", "F")


class MusicRulesTest(unittest.TestCase):
    def problems(self, doc):
        found = []
        song_rules.check_score(doc, validate, "song", lambda where, text: found.append(text))
        return found

    def test_a_sound_arrangement_passes(self):
        self.assertEqual(self.problems(song(F_TUNE_PARTS, IN_KEY)), [])

    def test_faults(self):
        cases = [
            ("melody transposed over untransposed chords", song(F_TUNE_PARTS, accompaniment("C", "G", "C", "C", "G", "C")),
             "the accompaniment as"),
            ("melody a semitone off its chords on the beat", song(F_TUNE_PARTS, accompaniment(*["Db"] * 6)),
             "on-beat melody notes grate"),
            ("part 3 at half the row length", song(F_TUNE_PARTS, IN_KEY, (1, 1, 0.5)), "part 3 is easier than part 1"),
            ("part 3 plainer than part 2", song([F_TUNE_PARTS[0], F_TUNE_PARTS[2], F_TUNE_PARTS[1]], IN_KEY),
             "part 3 is easier than part 2"),
            ("part 2 repeats part 1", song([F_TUNE, F_TUNE, F_TUNE_PARTS[2]], IN_KEY), "part 2 plays the same tiles as part 1"),
        ]
        for label, doc, fragment in cases:
            with self.subTest(label):
                found = self.problems(doc)
                self.assertTrue(any(fragment in p for p in found), f"no {fragment!r} in {found}")

    def test_a_bass_that_rings_under_short_chords_counts_as_sounding(self):
        # a struck chord of a 32nd of a beat still sounds under the melody until the next strike
        short = ",".join(f"{bass}[K],{chord}[P],LMNOP" for bass, chord in (CHORDS[c] for c in ["F", "C7"] * 3))
        self.assertEqual(self.problems(song(F_TUNE_PARTS, short)), [])

    def test_the_checker_runs_the_rules_on_the_shipped_scores(self):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        shutil.copytree(os.path.join(REPO, "res", "DB"), os.path.join(root, "res", "DB"))
        os.makedirs(os.path.join(root, "tools", "songs"))
        shutil.copy(os.path.join(REPO, "tools", "songs", "validate.py"), os.path.join(root, "tools", "songs"))
        bad = song([F_TUNE, F_TUNE, F_TUNE_PARTS[2]], IN_KEY)
        write(root, "res/song/jingle_bells.txt", json.dumps(bad))
        self.assertTrue(any(p.startswith("res/song/jingle_bells.txt: part 2 plays the same tiles")
                            for p in check_content.check(root).problems))


class TableReaderTest(unittest.TestCase):
    def test_reads_as_the_game_does(self):
        cases = [
            ("h;x\n1;2;\n", [["h", "x"], ["1", "2", ""]]),
            ("\n\na\n\nb", [["a"], ["b"]]),
            ("a\r\nb\r\n", [["a"], ["\nb"], ["\n"]]),
            ('a;"x;y";b\n', [["a", "x;y", "b"]]),
            ('a;"xy\n', [["a", "xy"]]),
            ('a""b\n', [['a""b']]),
        ]
        for text, rows in cases:
            with self.subTest(text=text):
                self.assertEqual([f for f, _ in tablecsv.parse_text(text)], rows)

    def test_writer_quotes_only_where_needed_and_refuses_the_unreadable(self):
        self.assertEqual(tablecsv.format_rows([["a;b", "c", '"q'[1:]]]), '"a;b";c;q\n')
        for bad in (['x;"y"'], ["line\nbreak"], ['"starts with a quote;']):
            with self.subTest(bad=bad):
                with self.assertRaises(tablecsv.TableError):
                    tablecsv.format_rows([bad])


if __name__ == "__main__":
    unittest.main()
