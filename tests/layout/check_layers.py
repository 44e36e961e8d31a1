#!/usr/bin/env python3
"""Fails on an #include that runs against the engine's layer order.

The engine's directories form layers, each using only those before it:

    gl -> core -> renderer -> scene -> audio, network -> ui -> scenefile -> app

Only engine/app includes engine/platform/linux, which implements interfaces declared in the
layers it serves (it may include any layer but app). engine/log/Log.h stands alone (its own
library, engine_log) and may be used by every layer and by the game. The engine never includes
the game; game/Rules and game/Net use nothing of the engine but GAME_ALLOWED below.

The tree is found through DDZ_SOURCE_DIR (or the first argument). Prints one line per
offending include (file:line, the edge, the header) and exits 1; exits 2 when the tree cannot
be read, so the check never passes on nothing.
"""

import os
import re
import sys

# Rank of each engine directory (the first path component after engine/, or two for
# platform/linux). Equal ranks are peers and do not include each other, except inside one
# directory tree (renderer/text may include renderer).
LAYERS = {
    "gl": 0,
    "core": 1,
    "renderer": 2,
    "scene": 3,
    "audio": 4,
    "network": 4,
    "ui": 5,
    "scenefile": 6,
    "app": 7,
}
PLATFORM = "platform/linux"
ORDER = "gl -> core -> renderer -> scene -> audio, network -> ui -> scenefile -> app"

# Headers any layer may include: they depend on nothing of the engine.
EVERYWHERE = {"engine/log/Log.h"}

# What game/Rules and game/Net may use of the engine: the log, and header-only helpers of
# core that include nothing of the engine.
GAME_ALLOWED = {"engine/log/Log.h", "engine/core/ByteOrder.h", "engine/core/ThreadSafety.h"}
STANDALONE_GAME = ("game/Rules", "game/Net")

# Edges still to remove: (including file, included header) -> why it is still there. An entry
# whose edge is gone fails the check, so the list only shrinks.
ALLOWED_EDGES = {}

INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:engine|game)/[^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")


def engine_part(path):
    """The layer name of an engine path (engine/<dir>/...), or None outside the engine."""
    parts = path.split("/")
    if len(parts) < 3 or parts[0] != "engine":
        return None
    if parts[1] == "platform":
        return PLATFORM
    return parts[1]


def problem(source, header):
    """Why source including header runs backwards, or None when the edge is fine."""
    if header in EVERYWHERE:
        return None
    if source.startswith("game/"):
        if source.startswith(STANDALONE_GAME) and header.startswith("engine/"):
            if header not in GAME_ALLOWED:
                return "game/Rules and game/Net use only " + ", ".join(sorted(GAME_ALLOWED))
        return None
    src = engine_part(source)
    if header.startswith("game/"):
        return "the engine never includes the game"
    dst = engine_part(header)
    if src is None or dst is None:
        return "unknown engine directory"
    if src == dst:
        return None
    if dst == PLATFORM:
        return None if src == "app" else "only engine/app includes engine/platform/linux"
    if src == PLATFORM:
        return "the platform serves the layers below app" if dst == "app" else None
    if src not in LAYERS or dst not in LAYERS:
        return "unknown engine directory (add it to LAYERS)"
    if LAYERS[dst] < LAYERS[src]:
        return None
    if LAYERS[dst] == LAYERS[src]:
        return "peer layers do not include each other"
    return "runs against the layer order " + ORDER


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("DDZ_SOURCE_DIR", "")
    if not root or not os.path.isdir(os.path.join(root, "engine", "core")):
        print("layout: no source tree (set DDZ_SOURCE_DIR to the repository)")
        return 2

    includes = 0
    seen_layers = set()
    failures = []
    used_allowances = set()
    for top in ("engine", "game"):
        for directory, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                source = os.path.relpath(path, root).replace(os.sep, "/")
                if top == "engine":
                    seen_layers.add(engine_part(source))
                with open(path, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        includes += 1
                        header = match.group(1)
                        why = problem(source, header)
                        if why is None:
                            continue
                        if (source, header) in ALLOWED_EDGES:
                            used_allowances.add((source, header))
                            continue
                        src = engine_part(source) or source.rsplit("/", 1)[0]
                        dst = engine_part(header) or header.rsplit("/", 1)[0]
                        failures.append(f"{source}:{number}: {src} -> {dst} ({header}): {why}")

    # Never pass on a tree that was not really read.
    expected = {"gl", "core", "renderer", "scene", "app", PLATFORM}
    if includes < 100 or not expected <= seen_layers:
        print(f"layout: read only {includes} includes in layers {sorted(x for x in seen_layers if x)}"
              f"; expected at least {sorted(expected)} under {root}")
        return 2

    for edge in sorted(set(ALLOWED_EDGES) - used_allowances):
        failures.append(f"{edge[0]}: the allowed edge to {edge[1]} is gone; take it off the list")

    if failures:
        print(f"layout: {len(failures)} include(s) against the layer order ({ORDER}):")
        for failure in failures:
            print("  " + failure)
        return 1
    print(f"layout: {includes} includes read, every edge runs one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
