#!/usr/bin/env python3
"""Compiler launcher of the compile check (DDZ_COMPILE_CHECK): checks a batch of sources at once.

GCC spends about a second of every translation unit that includes the test framework on the
framework's own templates, so the check includes several sources into one batch file and runs
the front end once over it. Sources keep short file-local names (a `kOwnChair`, a `Case`) that
may clash with a sibling's in one unit; that is no fault of theirs. So a batch that fails is
never the verdict: it is split before the source where the first error appeared, a source is
judged alone whenever it is the first of a failing batch, and only a source checked alone
prints its diagnostics. A warning in any source therefore fails the check exactly as its own
compile would, and a clash costs time, never a red run.

Batches are planned at configure time so that clashes are rare: the sources' file-local names
are read from the lines that declare them (at the start of a line, as our format puts them),
and no two sources that declare a name alike go into one batch. The reading is rough; the
splitting above catches what it misses.

Usage:
  check_batch.py <compiler command...>
      A launcher: checks the batch that is the command's `-c` source; any other command (its
      source's file name does not start with "check_batch_") runs as given.
  check_batch.py --plan <size> <directory> <name> <sources...>
      Writes the batches of these sources, at most <size> each, as
      <directory>/check_batch_<name>_<n>.cpp (only those whose text changes), and prints their
      paths, one a line.
"""

import os
import re
import subprocess
import sys

BATCH_PREFIX = "check_batch_"
INCLUDE = re.compile(r'^#include "(.+)"$')
# A declaration at namespace scope: a type, or a variable or function after its type.
DECLARED_TYPE = re.compile(r"^(?:template <.*> )?(?:struct|class|union|enum(?: class)?) (\w+)")
DECLARED_ALIAS = re.compile(r"^using (\w+) =")
USING_DECLARATION = re.compile(r"^using [\w:]*::(\w+);")
DECLARED_NAME = re.compile(
    r"^(?:(?:static|inline|constexpr|const|extern|thread_local) )*\w[\w:<>,*& ]*?[\w>*&] [*&]?(\w+) *[=({\[;]")


def arg_after(command, flag):
    return command.index(flag) + 1 if flag in command else None


class Batch:
    def __init__(self, command):
        self.command = command
        self.source_at = arg_after(command, "-c")
        self.depfile_at = arg_after(command, "-MF")
        self.source = command[self.source_at]
        with open(self.source, encoding="utf-8") as f:
            self.files = [m.group(1) for m in map(INCLUDE.match, f.read().splitlines()) if m]
        self.runs = 0
        self.dependencies = []

    def run(self, source, extra):
        """Compiles `source` with the batch's flags; returns (status, stderr)."""
        command = list(self.command)
        command[self.source_at] = source
        depfile = None
        if self.depfile_at is not None:
            self.runs += 1
            depfile = "%s.%d" % (self.command[self.depfile_at], self.runs)
            command[self.depfile_at] = depfile
        done = subprocess.run(command + extra, stderr=subprocess.PIPE, text=True,
                              errors="replace")
        if depfile is not None and os.path.exists(depfile):
            with open(depfile, encoding="utf-8", errors="replace") as f:
                # "object: dependency dependency \" lines; the object is the same for every run.
                text = f.read().replace("\\\n", " ")
            os.remove(depfile)
            self.dependencies += text.split(":", 1)[1].split() if ":" in text else []
        return done.returncode, done.stderr

    def check_alone(self, file):
        status, errors = self.run(file, [])
        sys.stderr.write(errors)
        return status

    def first_failing(self, source, count, errors):
        """The index of the source the first error came from, or None if no line says."""
        match = re.search(re.escape(source) + r":(\d+)", errors)
        if match is None:
            return None
        index = int(match.group(1)) - 1
        return index if 0 <= index < count else None

    def check(self, files, depth=0):
        """Checks `files` together if they compile together, else part by part; 0 if all pass."""
        if len(files) == 1:
            return self.check_alone(files[0])
        source = "%s.part%d.cpp" % (self.source[: -len(".cpp")], depth)
        with open(source, "w", encoding="utf-8") as f:
            f.write("".join('#include "%s"\n' % name for name in files))
        # The first error ends the attempt: the rest of the batch is checked apart anyway.
        status, errors = self.run(source, ["-Wfatal-errors"])
        os.remove(source)
        if status == 0:
            return 0
        index = self.first_failing(source, len(files), errors)
        if index is None:
            index = len(files) // 2
        # A source that fails first is checked alone.
        index = max(index, 1)
        return max(self.check(part, depth + 1) for part in (files[:index], files[index:]))

    def write_depfile(self):
        if self.depfile_at is None:
            return
        target = self.command[arg_after(self.command, "-o")]
        # The parts' own files are gone; the batch file stands for them.
        unique = sorted(set(d for d in self.dependencies if os.path.exists(d)) | {self.source})
        with open(self.command[self.depfile_at], "w", encoding="utf-8") as f:
            f.write("%s: %s\n" % (target, " ".join(unique)))


class Names:
    """What a source declares, read roughly from the starts of its lines (an over-estimate).

    `own`: names at namespace scope (at the start of a line); `used`: names a using-declaration
    brings in, and names declared in an indented line (a local may shadow another source's
    own name, which GCC warns of)."""

    def __init__(self, path):
        self.own = set()
        self.used = set()
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("namespace "):  # namespaces reopen; what is in them counts
                    continue
                stripped = line.lstrip()
                using = USING_DECLARATION.match(stripped)
                if using:
                    self.used.add(using.group(1))
                    continue
                for pattern in (DECLARED_TYPE, DECLARED_ALIAS, DECLARED_NAME):
                    match = pattern.match(stripped)
                    if match:
                        (self.own if stripped == line else self.used).add(
                            match.group(1))
                        break

    def clash(self, other):
        return bool(self.own & (other.own | other.used) or other.own & self.used)

    def add(self, other):
        self.own |= other.own
        self.used |= other.used


def text_of(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


def plan(size, directory, name, sources):
    """Packs the sources into batches of at most `size` whose names do not clash."""
    batches = []
    for source in sources:
        names = Names(source)
        home = next((b for b in batches if len(b[0]) < size and not b[1].clash(names)), None)
        if home is None:
            home = ([], names)
            batches.append(home)
        else:
            home[1].add(names)
        home[0].append(source)
    os.makedirs(directory, exist_ok=True)
    for number, (files, _) in enumerate(batches):
        path = os.path.join(directory, "%s%s_%d.cpp" % (BATCH_PREFIX, name, number))
        text = "".join('#include "%s"\n' % file for file in files)
        if text_of(path) != text:  # an unchanged batch keeps its time: nothing to check again
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        print(path)
    return 0


def main(command):
    if command[:1] == ["--plan"]:
        return plan(int(command[1]), command[2], command[3], command[4:])
    source_at = arg_after(command, "-c")
    if source_at is None or not os.path.basename(command[source_at]).startswith(BATCH_PREFIX):
        os.execvp(command[0], command)
    batch = Batch(command)
    status = batch.check(batch.files) if batch.files else 0
    batch.write_depfile()
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
