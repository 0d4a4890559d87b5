#!/usr/bin/env python3
"""Tests of the score checker: it must read scores exactly as the game does and flag what the
game would misread."""

import json
import os
import tempfile
import unittest

import validate as v


def cells(text):
    return [(c.name, c.beats, c.is_rest, c.is_alone) for c in v.parse_scores(text)]


def problems(text):
    errors = []
    v.check_score_string(text, "s", errors)
    return errors


class GrammarReadsLikeTheGame(unittest.TestCase):
    def test_pieces(self):
        cases = [
            ("c1[L]", [("c1", 0.5, False, False)]),
            ("c1[k]", [("c1", 0.0, False, False)]),
            ("QU", [("", 8.5, True, False)]),
            ("c1", [("", 0.0, True, False)]),
            ("(c1~e1@g1)[K]", [("c1", 1.0, False, False), ("e1", 0.0, False, False), ("g1", 0.0, False, False)]),
            ("(Z~c1)[K]", [("empty", 1.0, False, False), ("c1", 0.0, False, False)]),
            ("<c1[K],e1[K],g1[K]>", [("c1", 1.0, False, False), ("e1", 1.0, False, False), ("g1", 1.0, False, True)]),
            ("<c1[K]>", [("c1", 1.0, False, False)]),
            ("<c1[K],(e1~g1)[K]>", [("c1", 1.0, False, False), ("e1", 1.0, False, True), ("g1", 0.0, False, True)]),
            ("c1[K],,e1[K];;;g1[K]", [("c1", 1.0, False, False), ("e1", 1.0, False, False), ("g1", 1.0, False, False)]),
            (",c1[K]", [("", 0.0, False, False), ("c1", 1.0, False, False)]),
            ("", [("", 0.0, False, False)]),
            ("d1[KL", [("d1", 1.5, False, False)]),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(cells(text), expected)

    def test_beats_are_summed_in_single_precision(self):
        self.assertEqual(v.delay_beats("KL"), 1.5)
        self.assertEqual(v.delay_beats("PPP"), v.f32(v.f32(0.03125 + 0.03125) + 0.03125))


class StrictChecks(unittest.TestCase):
    def test_clean_strings_pass(self):
        for text in ["c1[K],<e1[L],#f1[L]>,(C-1~G-1)[J],U", "A-3[K],c5[H],(Z~c1)[K]", "c1[K],"]:
            with self.subTest(text=text):
                self.assertEqual(problems(text), [])

    def test_faults_are_reported(self):
        cases = [
            ("c1[K", "name[duration]"),
            ("c1[k]", "unknown duration letter"),
            ("c1[]", "empty duration"),
            ("h1[K]", "no sound file"),
            ("C1[K]", "no sound file"),
            ("bb1[K]", "no sound file"),
            ("(c1~~e1)[K]", "empty chord name"),
            ("(c1~e1)", "[duration]"),
            ("<c1[K],e1[K]", "never closed"),
            ("c1[K],e1[K]>", "without an open group"),
            ("<c1[K],d1[K],e1[K]>", "holds 3 pieces"),
            ("x<c1[K],e1[K]>", "before '<'"),
            (",c1[K]", "begins with a separator"),
            ("c1[K]x", "name[duration]"),
            ("c1[K], e1[K]", "white space"),
        ]
        for text, fragment in cases:
            with self.subTest(text=text):
                self.assertTrue(any(fragment in e for e in problems(text)), problems(text))

    def test_all_89_names_and_nothing_else(self):
        self.assertEqual(len(set(v.NOTE_NAMES)), 89)
        self.assertEqual((v.NOTE_NAMES[1], v.NOTE_NAMES[40], v.NOTE_NAMES[88]), ("A-3", "c1", "c5"))
        self.assertNotIn("C-3", v.NOTE_INDEX)
        self.assertNotIn("#b1", v.NOTE_INDEX)


class TilesAsTheGameCutsThem(unittest.TestCase):
    def sounds(self, mean, assist):
        return v.cut_part(v.parse_scores(mean), v.parse_scores(assist))

    def test_worked_examples(self):
        s = self.sounds("(c~e)[K],g[J]", "C-1[KL],E-1[KL]")
        self.assertEqual([(x.delay, [c.name for c in x.mean], [(c.name, c.beats) for c in x.assist]) for x in s],
                         [(1.0, ["c", "e"], [("C-1", 1.0)]), (2.0, ["g"], [("", 0.5), ("E-1", 1.5)])])
        s = self.sounds("a[K],b[K]", "(C-1~E-1)[K],G-1[K]")
        self.assertEqual([[c.name for c in x.assist] for x in s], [["C-1"], ["E-1", "G-1"]])

    def test_a_long_accompaniment_note_carries_as_rests(self):
        s = self.sounds("a[K],b[K],c[K]", "C-1[JK]")
        self.assertEqual([[(c.name, c.beats, c.is_rest) for c in x.assist] for x in s],
                         [[("C-1", 1.0, False)], [("", 1.0, True)], [("", 1.0, True)]])

    def test_a_chord_that_ends_a_tile_spills_into_the_next(self):
        spilled = [0]
        v.cut_part(v.parse_scores("a[K],b[K]"), v.parse_scores("(c~e)[K],g[K]"), spilled)
        self.assertEqual(spilled[0], 1)
        spilled = [0]
        v.cut_part(v.parse_scores("a[K],b[K]"), v.parse_scores("(c~e)[L],L,g[K]"), spilled)
        self.assertEqual(spilled[0], 0)

    def test_rows_long_tiles_pairs_and_gaps(self):
        s = self.sounds("c1[K],d1[KV],<e1[L],f1[L]>,J,g1[L]", "")
        st = v.plan_tiles(s, 1.0)
        self.assertEqual((st["tiles"], st["long"], st["pairs"], st["gaps"], st["stretched"]), (5, 1, 1, 1, 1))
        self.assertEqual(st["rows"], 1 + 2 + 1 + 2 + 1)


class Files(unittest.TestCase):
    def check(self, doc):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "song.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write(doc if isinstance(doc, str) else json.dumps(doc))
            errors, _, summary = v.check_file(path, {"song": 1.0}, False)
            return errors, summary

    def part(self, pid, mean="c1[K]", assist="C-1[K]", base=1.0):
        return {"id": pid, "baseBeats": base, "scores": [mean, assist]}

    def test_a_good_score_has_a_summary(self):
        errors, summary = self.check({"baseBpm": 120, "musics": [self.part(1), self.part(2), self.part(3)]})
        self.assertEqual(errors, [])
        self.assertIn("start speed 2.00 tiles/s", summary[0])

    def test_file_faults(self):
        good = [self.part(1), self.part(2), self.part(3)]
        cases = [
            ("{not json", "not valid JSON"),
            ([1, 2], "not an object"),
            ({"baseBpm": 0, "musics": good}, "baseBpm"),
            ({"baseBpm": 120.5, "musics": good}, "baseBpm"),
            ({"baseBpm": 120, "musics": {}}, "not an array"),
            ({"baseBpm": 120, "musics": good[:2]}, "part 3 missing"),
            ({"baseBpm": 120, "musics": good + [self.part(2)]}, "given twice"),
            ({"baseBpm": 120, "musics": good + [self.part(4)]}, "id must be"),
            ({"baseBpm": 120, "musics": [self.part(1, base=0), good[1], good[2]]}, "baseBeats"),
            ({"baseBpm": 120, "musics": [self.part(1, mean="K,L"), good[1], good[2]]}, "no notes"),
            ({"baseBpm": 120, "musics": [{"id": 1, "baseBeats": 1, "scores": [3]}, good[1], good[2]]}, "array of strings"),
        ]
        for doc, fragment in cases:
            with self.subTest(doc=doc):
                errors, _ = self.check(doc if not isinstance(doc, list) else json.dumps(doc))
                self.assertTrue(any(fragment in e for e in errors), errors)


if __name__ == "__main__":
    unittest.main()
