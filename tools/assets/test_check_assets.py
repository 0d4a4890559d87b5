"""Tests of the asset checker on a small repository made in a temporary folder."""

import contextlib
import io
import json
import os
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import check_assets  # noqa: E402


def png(w, h):
    raw = b"".join(b"\x00" + b"\x00" * (4 * w) for _ in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def sheet(frames, texture="common.png"):
    body = "".join(f"<key>{n}</key><dict><key>frame</key><string>{{{{{x},{y}}},{{{w},{h}}}}}</string></dict>"
                   for n, (x, y, w, h) in frames.items())
    return (f'<plist version="1.0"><dict><key>frames</key><dict>{body}</dict><key>metadata</key><dict>'
            f"<key>textureFileName</key><string>{texture}</string></dict></dict></plist>")


ALERT = {"version": 1, "root": {"kind": "Node", "name": "root", "children": [
    {"kind": "Panel", "name": "shelterLayer"},
    {"kind": "ImageView", "name": "bg", "frame": "panel.png", "children": [
        {"kind": "Text", "name": "contentText", "font": "Main.ttf"},
        {"kind": "Button", "name": "okButton", "normal": "button.png"}]}]}}

CODE = """
// "commented.png" is not a name the code uses
void AlertDialogLayer::init() {
    root_ = engine::LayoutReader::createNode("alertDialogLayer.csb");
    ok_ = root_->getChildByPath<engine::Widget>("bg/okButton");
    text_ = root_->getChildByPath<engine::Text>("bg/contentText");
    sprite->setSpriteFrame("panel.png");
    play("click.mp3");
}
"""


class CheckAssetsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        self.write("res/plist/common.plist", sheet({"panel.png": (0, 0, 8, 8), "button.png": (8, 0, 8, 8)}))
        self.write("res/plist/common.png", png(16, 8))
        self.write("res/fonts/Main.ttf", b"font")
        self.write("res/music/click.mp3", b"mp3")
        self.write("res/csb/alertDialogLayer.csb", json.dumps(ALERT))
        self.write("Classes/dialogs/AlertDialogLayer.cpp", CODE)
        self.write("tools/assets/name_patterns.txt", "avatar_%d.png 1..2\napp_icon_%d.png runtime\n")
        self.write("tools/assets/required_paths.txt",
                   "alertDialogLayer.csb shelterLayer Panel\nalertDialogLayer.csb bg/okButton Button\n")

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, rel, data):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb" if isinstance(data, bytes) else "w") as f:
            f.write(data)

    def run_check(self, *extra):
        out = io.StringIO()
        here = check_assets.HERE
        check_assets.HERE = os.path.join(self.root, "tools", "assets")
        try:
            with contextlib.redirect_stdout(out):
                status = check_assets.main(["--root", self.root, *extra])
        finally:
            check_assets.HERE = here
        return status, out.getvalue()

    def test_complete_assets_pass(self):
        status, out = self.run_check()
        self.assertEqual(status, 0, out)

    def test_each_fault_is_reported(self):
        cases = [
            ("a frame the code names is missing",
             lambda: self.write("Classes/a.cpp", 'f("missing_frame.png");'), "missing_frame.png"),
            ("a sound the code names is missing", lambda: self.write("Classes/a.cpp", 'f("gone.mp3");'), "gone.mp3"),
            ("a format with no values", lambda: self.write("Classes/a.cpp", 'f("medal_%d.png");'), "name_patterns"),
            ("a format expands to a missing frame", lambda: self.write("Classes/a.cpp", 'f("avatar_%d.png");'),
             "avatar_1.png"),
            ("a layout frame is missing",
             lambda: self.write("res/csb/x.csb", json.dumps({"root": {"kind": "Sprite", "frame": "nope.png"}})), "nope.png"),
            ("a layout font is missing",
             lambda: self.write("res/csb/x.csb", json.dumps({"root": {"kind": "Text", "font": "No.ttf"}})), "No.ttf"),
            ("a frame lies outside its texture",
             lambda: self.write("res/plist/common.plist", sheet({"panel.png": (0, 0, 8, 8), "button.png": (12, 0, 8, 8)})),
             "outside"),
            ("a required path is missing",
             lambda: self.write("tools/assets/required_paths.txt", "alertDialogLayer.csb bg/title Text\n"), "bg/title"),
            ("a required path has another kind",
             lambda: self.write("tools/assets/required_paths.txt", "alertDialogLayer.csb bg/contentText Button\n"),
             "not a Button"),
            ("an absent node is there",
             lambda: self.write("tools/assets/required_paths.txt", "alertDialogLayer.csb bg absent\n"), "must not"),
            ("a code lookup finds no node",
             lambda: self.write("Classes/dialogs/AlertDialogLayer.cpp", CODE.replace("bg/okButton", "bg/yesButton")),
             "bg/yesButton"),
            ("a code lookup finds a node of another type",
             lambda: self.write("Classes/dialogs/AlertDialogLayer.cpp",
                                CODE.replace("<engine::Text>(\"bg/contentText\")", "<engine::Button>(\"bg/contentText\")")),
             "looked up as Button"),
            ("a font of the language table is missing",
             lambda: self.write("res/DB/language.csv", "fallback;key;en;ar\nMain.ttf;font;Main.ttf;Arabic.ttf\n"),
             "Arabic.ttf"),
            ("a particle file names a missing picture",
             lambda: self.write("res/particle/p.plist",
                                "<plist><dict><key>textureFileName</key><string>dot.png</string></dict></plist>"), "dot.png"),
        ]
        for label, break_it, expected in cases:
            with self.subTest(label):
                self.tearDown()
                self.setUp()  # a fresh, complete repository for every fault
                break_it()
                status, out = self.run_check()
                self.assertEqual(status, 1, out)
                self.assertIn(expected, out)

    def test_sounds_named_by_the_code_go_to_the_decoder_and_its_complaints_are_reported(self):
        for verdict, status_code in (("", 0), ("click.mp3: does not decode", 1)):
            with self.subTest(verdict or "decodes"):
                program = os.path.join(self.root, "fake_sound_check")
                self.write("fake_sound_check", "#!/bin/sh\n"
                           f'echo "$@" > "{self.root}/args"\n'
                           + (f'echo "{verdict}"; exit 1\n' if verdict else "exit 0\n"))
                os.chmod(program, 0o755)
                status, out = self.run_check("--sound-check", program)
                self.assertEqual(status, status_code, out)
                with open(os.path.join(self.root, "args")) as f:
                    self.assertIn("res/music/click.mp3", f.read())
                if verdict:
                    self.assertIn(verdict, out)

    def test_comments_and_runtime_names_are_not_assets(self):
        self.write("Classes/b.cpp", 'auto f = fmt("app_icon_%d.png", id); /* "old.png" */')
        status, out = self.run_check()
        self.assertEqual(status, 0, out)


if __name__ == "__main__":
    unittest.main()
