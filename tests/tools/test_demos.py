#!/usr/bin/env python3
"""The demos as a new user meets them: mistakes on the command line, files that cannot be
written, a GL view that cannot be made and uncommon device profiles each end with a line on
standard error that says why and a non-zero exit status; nothing runs on after a mistake.

Registered in tools/CMakeLists.txt (label "tools"), which passes the four programs:
    test_demos.py FRAME_DEMO LOGIN_DEMO SCROLL_DEMO SOUND_DEMO
"""

import os
import subprocess
import sys
import tempfile
import unittest

PROGRAMS = {}
MISTAKE = 2

# (program, arguments, the text the one error line must hold)
MISTAKES = [
    ("frame_demo", ["--frames", "0"], "--frames takes a whole number from 1 to"),
    ("frame_demo", ["--frames", "abc"], "--frames takes a whole number"),
    ("frame_demo", ["--frames", "-1"], "--frames takes a whole number"),
    ("frame_demo", ["--frames", "1e9"], "--frames takes a whole number"),
    ("frame_demo", ["--frames", "5x"], "--frames takes a whole number"),
    ("frame_demo", ["--frames", ""], "--frames takes a whole number"),
    ("frame_demo", ["--frames", "18446744073709551617"], "--frames takes a whole number"),
    ("login_demo", ["--keyboard-height", "-1"], "--keyboard-height takes a number from 0 to"),
    ("login_demo", ["--keyboard-height", "nan"], "--keyboard-height takes a number"),
    ("login_demo", ["--keyboard-height", "inf"], "--keyboard-height takes a number"),
    ("login_demo", ["--keyboard-height", "abc"], "--keyboard-height takes a number"),
    ("login_demo", ["--keyboard-height", "12pt"], "--keyboard-height takes a number"),
    ("login_demo", ["--keyboard-height", "\x1b[2J"], "'\\x1b[2J'"),
]

# Mistakes that the usage line follows.
ASTRAY = [
    ("frame_demo", ["--frames"], "--frames needs a value"),
    ("frame_demo", ["--bogus"], "unknown option '--bogus'"),
    ("login_demo", ["--out"], "--out needs a value"),
    ("scroll_demo", ["--bogus"], "unknown option '--bogus'"),
    ("scroll_demo", ["extra"], "unexpected argument 'extra'"),
    ("sound_demo", ["--out", "x"], "unknown option '--out'"),
    ("sound_demo", ["one", "two"], "takes one DIRECTORY, not also 'two'"),
]


def run(program, arguments, env=None, timeout=120, cwd=None):
    """Runs a demo in CWD, or in a scratch directory, so that a file it writes by default lands
    there."""
    environment = dict(os.environ)
    environment.update(env or {})
    with tempfile.TemporaryDirectory() as scratch:
        return subprocess.run([PROGRAMS[program]] + arguments, capture_output=True, text=True,
                              errors="replace", env=environment, timeout=timeout,
                              cwd=cwd or scratch)


def stderr_lines(result):
    """Standard error less what the system's libraries say on their own."""
    return [line for line in result.stderr.splitlines()
            if line.startswith(tuple(PROGRAMS) + ("usage:", "=="))]


class CommandLines(unittest.TestCase):
    def test_a_bad_value_is_one_line_naming_the_option_and_status_2(self):
        for program, arguments, text in MISTAKES:
            with self.subTest(program=program, arguments=arguments):
                result = run(program, arguments)
                self.assertEqual(result.returncode, MISTAKE, result.stderr)
                self.assertEqual(result.stdout, "")
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith(program + ": "), lines[0])
                self.assertIn(text, lines[0])

    def test_an_argument_gone_astray_is_named_and_the_usage_follows(self):
        for program, arguments, text in ASTRAY:
            with self.subTest(program=program, arguments=arguments):
                result = run(program, arguments)
                self.assertEqual(result.returncode, MISTAKE, result.stderr)
                self.assertEqual(result.stdout, "")
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 2, result.stderr)
                self.assertIn(text, lines[0])
                self.assertTrue(lines[1].startswith("usage: " + program + " "), lines[1])

    def test_help_prints_the_usage_and_succeeds(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                result = run(program, ["--help"])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith("usage: " + program + " "),
                                result.stdout)


class Failures(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.missing = os.path.join(self.scratch.name, "missing")

    def tearDown(self):
        self.scratch.cleanup()

    def assertFailsSaying(self, result, *texts):
        self.assertNotEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotIn("Sanitizer", result.stderr)
        for text in texts:
            self.assertIn(text, "\n".join(stderr_lines(result)), result.stderr)
            self.assertNotIn(text, result.stdout)

    def test_a_file_that_cannot_be_written_names_the_reason(self):
        png = os.path.join(self.missing, "frame.png")
        reason = os.strerror(2)  # No such file or directory
        cases = [
            ("frame_demo", ["--frames", "2", "--out", png]),
            ("login_demo", ["--out", os.path.join(self.scratch.name, "login.png"),
                            "--editing-out", png]),
            ("scroll_demo", ["--out", png]),
        ]
        for program, arguments in cases:
            with self.subTest(program=program):
                result = run(program, arguments)
                self.assertFailsSaying(result, "cannot write " + self.missing, reason)

    def test_the_sound_demo_makes_its_missing_directory_and_writes_its_tones_there(self):
        result = run("sound_demo", [self.missing])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(sorted(os.listdir(self.missing)),
                         ["click.wav", "jingle.mp3", "theme.wav", "voice.mp3"])
        # Run again into the directory it made.
        result = run("sound_demo", [self.missing])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_sound_demo_plays_its_tones_from_a_directory_named_relative_to_where_it_runs(self):
        # As a checkout's "run/tones": the tones are written there and played from there too.
        os.mkdir(os.path.join(self.scratch.name, "run"))
        result = run("sound_demo", [os.path.join("run", "tones")], cwd=self.scratch.name)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotIn("FAIL", result.stdout)
        self.assertEqual(sorted(os.listdir(os.path.join(self.scratch.name, "run", "tones"))),
                         ["click.wav", "jingle.mp3", "theme.wav", "voice.mp3"])

    def test_the_sound_demo_refuses_a_directory_it_cannot_make_in_one_line(self):
        taken = os.path.join(self.scratch.name, "taken")
        with open(taken, "w") as file:
            file.write("not a directory\n")
        cases = [
            (os.path.join(self.missing, "tones"), os.strerror(2)),  # No such file or directory
            (taken, "it is there and is no directory"),
        ]
        for directory, reason in cases:
            with self.subTest(directory=directory):
                result = run("sound_demo", [directory])
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertNotIn("Sanitizer", result.stderr)
                self.assertEqual(stderr_lines(result),
                                 ["sound_demo: cannot make %s: %s" % (directory, reason)])
                self.assertFalse(os.path.isdir(directory))

    def test_the_sound_demo_stops_at_the_first_tone_a_directory_does_not_take(self):
        # /proc takes no new file, not even from root.
        if not os.path.isdir("/proc/self"):
            self.skipTest("no /proc here")
        result = run("sound_demo", ["/proc"])
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        lines = stderr_lines(result)
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith("sound_demo: cannot write /proc/voice.mp3: "), lines)

    def test_a_full_disk_shows_when_the_file_closes(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full here")
        result = run("frame_demo", ["--frames", "2", "--out", "/dev/full"])
        self.assertFailsSaying(result, "cannot write /dev/full", os.strerror(28))

    def test_a_view_that_cannot_be_made_ends_the_demo(self):
        # No EGL vendor library: no display, so no view.
        no_gl = {"__EGL_VENDOR_LIBRARY_FILENAMES": self.missing + ".json"}
        for program in ("frame_demo", "login_demo", "scroll_demo"):
            with self.subTest(program=program):
                result = run(program, ["--out", os.path.join(self.scratch.name, "x.png")],
                             env=no_gl)
                self.assertFailsSaying(result, program + ": no GL view")
                self.assertFalse(os.path.exists(os.path.join(self.scratch.name, "x.png")))


class LoginProfiles(unittest.TestCase):
    def run_login(self, **profile):
        with tempfile.TemporaryDirectory() as scratch:
            env = {"DDZ_PROFILE_" + key.upper(): value for key, value in profile.items()}
            env["DDZ_PROFILE"] = ""
            return run("login_demo", ["--out", os.path.join(scratch, "login.png")], env=env)

    def test_a_portrait_profile_reads_its_boxes_back(self):
        result = self.run_login(orientation="portrait")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("password dots 6", result.stdout)

    def test_a_narrow_tall_screen_fails_saying_why_and_reads_inside_the_frame(self):
        result = self.run_login(orientation="portrait", screen="2x4000")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertNotIn("Sanitizer", result.stderr)
        self.assertIn("login_demo: the read-back finds", result.stderr)

    def test_a_complaint_about_the_profile_is_printed_once(self):
        result = self.run_login(scale="abc")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        complaints = (result.stdout + result.stderr).count('"abc" is not a valid scale')
        self.assertEqual(complaints, 1, result.stdout)


if __name__ == "__main__":
    names = ("frame_demo", "login_demo", "scroll_demo", "sound_demo")
    if len(sys.argv) < 1 + len(names):
        sys.exit("usage: test_demos.py " + " ".join(n.upper() for n in names))
    PROGRAMS.update(zip(names, map(os.path.abspath, sys.argv[1:1 + len(names)])))
    unittest.main(argv=sys.argv[:1] + sys.argv[1 + len(names):])
