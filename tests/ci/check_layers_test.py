#!/usr/bin/env python3
""".ci/check-layers on copies of src/ with one include added: each form that points up a layer
or past platform/platform.h fails with the offending line named, a downward include written in
the same forms passes, and so does the real tree."""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / ".ci" / "check-layers"

# (file added under src/, the include line it holds)
POINTING_UP = [
    ("frame/events/angle.cpp", "#include <program/filter.h>"),
    ("frame/events/relative.cpp", '#include "../../program/filter.h"'),
    ("frame/events/dotdot.cpp", '#include "frame/../program/filter.h"'),
    ("frame/events/dot.cpp", '#include "./../../program/filter.h"'),
    ("frame/events/up.hpp", '#include "program/filter.h"'),
    ("frame/task/up.inc", "#  include <strip/strip.h>"),
    ("program/live.cpp", '#include "platform/screen/live.h"'),
    ("program/wm_state.cpp", '#include "platform/user/wm_state.h"'),
    ("program/dos.cpp", "#include <platform/dos/dos.h>"),
    ("frame/task/types.h", '#include "../../platform/types.h"'),
    ("platform/gdi/user.cpp", '#include "platform/user/user.h"'),
    ("platform/dos/gdi.cpp", '#include "platform/gdi/gdi.h"'),
    ("platform/user/dos.cpp", '#include "platform/dos/dos.h"'),
]

POINTING_DOWN = [
    ("frame/events/down.cpp", '#include "../task/task.h"'),
    ("frame/events/down_angle.cpp", "#include <frame/task/task.h>"),
    ("program/down.hpp", '#include "./../platform/platform.h"'),
    ("strip/down.cpp", "#include <program/filter.h>"),
]


def run_check(src: pathlib.Path):
    return subprocess.run([sys.executable, str(CHECK), "--src", str(src)], capture_output=True,
                          text=True)


class CheckLayers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.clean = pathlib.Path(cls.tmp.name) / "clean"
        shutil.copytree(ROOT / "src", cls.clean)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def with_file(self, rel, line):
        tree = pathlib.Path(tempfile.mkdtemp(dir=self.tmp.name))
        src = tree / "src"
        shutil.copytree(self.clean, src)
        (src / rel).write_text(line + "\n")
        return run_check(src)

    def test_real_tree_passes(self):
        result = run_check(ROOT / "src")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("all one-way", result.stdout)

    def test_each_form_pointing_up_fails(self):
        for rel, line in POINTING_UP:
            with self.subTest(file=rel, line=line):
                result = self.with_file(rel, line)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(f"src/{rel}:1: includes ", result.stderr)

    def test_the_same_forms_pointing_down_pass(self):
        for rel, line in POINTING_DOWN:
            with self.subTest(file=rel, line=line):
                result = self.with_file(rel, line)
                self.assertEqual(result.returncode, 0, result.stderr)

    def test_a_cycle_between_folders_fails(self):
        tree = pathlib.Path(tempfile.mkdtemp(dir=self.tmp.name))
        src = tree / "src"
        shutil.copytree(self.clean, src)
        (src / "frame/data/loop.h").write_text('#include "frame/number/number.h"\n')
        (src / "frame/number/loop.h").write_text('#include "frame/data/data.h"\n')
        result = run_check(src)
        self.assertEqual(result.returncode, 1)
        self.assertIn("cycle: frame/data <-> frame/number", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
