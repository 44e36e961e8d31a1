#!/usr/bin/env python3
"""The compile check's batching on small throwaway sources, with the build's compiler.

Registered in tests/build/CMakeLists.txt (label "build"):
    test_check_batch.py CHECK_BATCH_PY COMPILER
"""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None
COMPILER = None

# Each compiles alone without a warning, except WARNS.
SOURCES = {
    "a.cpp": "namespace {\nconstexpr int kSize = 1;\n}\nint a() { return kSize; }\n",
    # Repeats a's file-local name: the two never share a batch in a plan.
    "b.cpp": "namespace {\nconstexpr int kSize = 2;\n}\nint b() { return kSize; }\n",
    # A local of a's name: GCC's -Wshadow would warn in a batch with a.
    "c.cpp": "int c() {\n    constexpr int kSize = 3;\n    return kSize;\n}\n",
    "d.cpp": "namespace {\nint helper() { return 4; }\n}\nint d() { return helper(); }\n",
    # Repeats d's helper on two lines, which the plan does not read: a clash only a compile sees.
    "e.cpp": "namespace {\nint\nhelper() { return 5; }\n}\nint e() { return helper(); }\n",
    "warns.cpp": "int w(int x) {\n    int y = x;\n    { int y = 2; return y; }\n}\n",
}
WARNS = "warns.cpp"
FLAGS = ["-std=c++17", "-Wall", "-Wshadow", "-Werror", "-fsyntax-only"]


class CheckBatchTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.dir = self.work.name
        for name, text in SOURCES.items():
            with open(self.path(name), "w", encoding="utf-8") as f:
                f.write(text)

    def tearDown(self):
        self.work.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def plan(self, names, size=8):
        done = subprocess.run([sys.executable, SCRIPT, "--plan", str(size), self.path("batches"),
                               "t"] + [self.path(n) for n in names],
                              capture_output=True, text=True, check=True)
        batches = []
        for batch in done.stdout.split():
            self.assertTrue(os.path.basename(batch).startswith("check_batch_t_"), batch)
            with open(batch, encoding="utf-8") as f:
                batches.append([os.path.basename(line.split('"')[1]) for line in f])
        return done.stdout.split(), batches

    def check(self, names):
        """Runs the launcher over a batch of `names`: (status, stderr, depfile's text)."""
        batch = self.path("check_batch_t_0.cpp")
        with open(batch, "w", encoding="utf-8") as f:
            f.write("".join('#include "%s"\n' % self.path(n) for n in names))
        depfile = self.path("out.o.d")
        done = subprocess.run([sys.executable, SCRIPT, COMPILER] + FLAGS +
                              ["-MD", "-MT", "out.o", "-MF", depfile, "-o", self.path("out.o"),
                               "-c", batch], capture_output=True, text=True)
        with open(depfile, encoding="utf-8") as f:
            return done.returncode, done.stderr, f.read()

    def test_the_plan_keeps_sources_that_declare_a_name_alike_apart(self):
        _, batches = self.plan(["a.cpp", "b.cpp", "c.cpp", "d.cpp", WARNS])
        self.assertEqual(batches, [["a.cpp", "d.cpp", WARNS], ["b.cpp"], ["c.cpp"]])
        _, batches = self.plan(["a.cpp", "d.cpp", WARNS], size=2)
        self.assertEqual(batches, [["a.cpp", "d.cpp"], [WARNS]])

    def test_a_plan_leaves_unchanged_batches_untouched(self):
        paths, _ = self.plan(["a.cpp", "b.cpp"])
        os.utime(paths[0], (1, 1))
        self.plan(["a.cpp", "b.cpp"])
        self.assertEqual(os.stat(paths[0]).st_mtime, 1)
        self.plan(["a.cpp", "d.cpp"])
        self.assertNotEqual(os.stat(paths[0]).st_mtime, 1)

    def test_a_batch_is_judged_by_its_sources_own_compiles(self):
        cases = [
            # (the batch, passes, the diagnostics name)
            (["a.cpp", "d.cpp"], True, None),
            # Clashes between sources are no fault of theirs, and say nothing.
            (["a.cpp", "b.cpp", "c.cpp", "d.cpp", "e.cpp"], True, None),
            # A warning fails the batch wherever it stands, and shows as its own compile's.
            ([WARNS, "a.cpp", "b.cpp"], False, WARNS),
            (["a.cpp", "b.cpp", WARNS, "d.cpp", "e.cpp"], False, WARNS),
            (["d.cpp", "e.cpp", WARNS], False, WARNS),
        ]
        for names, passes, named in cases:
            with self.subTest(names=names):
                status, errors, depfile = self.check(names)
                self.assertEqual(status == 0, passes, errors)
                if named is None:
                    self.assertEqual(errors, "")
                else:
                    self.assertIn(named + ":3:", errors)
                    self.assertIn("shadows", errors)
                    self.assertNotIn("redefinition", errors)
                    self.assertNotIn("check_batch_t_0", errors)
                # Every source the batch holds is a dependency of its object, so a change to
                # any of them checks the batch again.
                self.assertTrue(depfile.startswith(self.path("out.o") + ":"), depfile)
                for name in names:
                    self.assertIn(self.path(name), depfile)
                self.assertEqual([f for f in os.listdir(self.dir) if ".part" in f], [])

    def test_a_command_that_is_not_a_batch_runs_as_given(self):
        for name, passes in (("a.cpp", True), (WARNS, False)):
            with self.subTest(name=name):
                done = subprocess.run([sys.executable, SCRIPT, COMPILER] + FLAGS +
                                      ["-c", self.path(name)], capture_output=True, text=True)
                self.assertEqual(done.returncode == 0, passes, done.stderr)


if __name__ == "__main__":
    SCRIPT, COMPILER = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
