import os
import tempfile
import unittest

import check_floors

FLOORS = """# lowest first
records  data     plain records
state    data     tables
network  services servers
dialogs  screens  dialogs
scenes   screens  scenes
app      launch   the launch
"""


class CheckFloorsTest(unittest.TestCase):
    def layout(self, files):
        root = tempfile.mkdtemp()
        self.addCleanup(lambda: __import__("shutil").rmtree(root))
        files = dict(files)
        files.setdefault("Classes/floors.txt", FLOORS)
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        return root

    # A small game that stands on its floors; each case below breaks it in one place.
    GOOD = {
        "Classes/records/PlayerInfo.h": "#pragma once\n",
        "Classes/state/Manager.h": '#include "records/PlayerInfo.h"\n#include <vector>\n',
        "Classes/state/Manager.cpp": '#include "state/Manager.h"\n#include "engine/base/Log.h"\n',
        "Classes/network/Network.cpp": '#include "state/Manager.h"\n',
        "Classes/dialogs/Toast.h": '#include "network/Network.h"\n',
        "Classes/scenes/Main.cpp": '#include "dialogs/Toast.h"\n#include "Main.h"\n',
        "Classes/scenes/Main.h": "#pragma once\n",
        "Classes/app/Launch.cpp": '#include "scenes/Main.h"\n#include "state/Manager.h"\n',
    }

    def test_a_layout_on_its_floors_passes_and_its_graph_points_down(self):
        graph = {}
        self.assertEqual([], check_floors.check(self.layout(self.GOOD), graph))
        self.assertIn(("app", "scenes"), graph)
        self.assertNotIn(("scenes", "app"), graph)

    def test_each_fault_is_named_with_its_file_and_line(self):
        cases = [
            ("an include of a higher floor",
             {"Classes/network/Network.cpp": '#include "state/Manager.h"\n#include "dialogs/Toast.h"\n'},
             ["Classes/network/Network.cpp:2: includes dialogs/Toast.h: dialogs is a higher floor than network"]),
            ("the data floor including a screen",
             {"Classes/state/Manager.cpp": '#include "scenes/Main.h"\n'},
             ["Classes/state/Manager.cpp:1: includes scenes/Main.h: the data floor state includes a screen"]),
            ("two folders including each other",
             {"Classes/records/PlayerInfo.h": '#include "state/Manager.h"\n'},
             ["state is a higher floor than records", "Classes/records and Classes/state include each other"]),
            ("a folder that is on no floor",
             {"Classes/widgets/Button.h": "#pragma once\n"},
             ["Classes/widgets/Button.h: its folder is on no floor"]),
            ("a source outside every folder",
             {"Classes/Loose.cpp": "\n"},
             ["Classes/Loose.cpp: its folder is on no floor"]),
            ("an include beside the file, of a higher floor",
             {"Classes/state/Up.cpp": '#include "../scenes/Main.h"\n'},
             ["Classes/state/Up.cpp:1: includes ../scenes/Main.h: the data floor state includes a screen"]),
            ("a broken floor list",
             {"Classes/floors.txt": FLOORS + "extra  kitchen  not a kind\n"},
             ["floors.txt:8: expected 'folder kind description'"]),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                problems = check_floors.check(self.layout({**self.GOOD, **change}))
                for fragment in expected:
                    self.assertTrue(any(fragment in p for p in problems), f"{fragment!r} not in {problems}")

    def test_includes_in_comments_and_of_outside_files_are_not_counted(self):
        change = {"Classes/state/Manager.cpp": '// #include "scenes/Main.h"\n/* #include "app/Launch.cpp"\n*/\n'
                                               '#include "engine/core/Node.h"\n#include <scenes/Main.h>\n'}
        self.assertEqual([], check_floors.check(self.layout({**self.GOOD, **change})))

    def test_the_command_fails_on_a_violation(self):
        root = self.layout({**self.GOOD, "Classes/state/Manager.cpp": '#include "app/Launch.cpp"\n'})
        self.assertEqual(1, check_floors.main([root]))
        self.assertEqual(0, check_floors.main([self.layout(self.GOOD)]))


if __name__ == "__main__":
    unittest.main()
