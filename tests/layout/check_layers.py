#!/usr/bin/env python3
"""Fails on an #include that runs against the layering of the engine, the game and the programs.

The engine's directories form layers, each using only those before it:

    gl -> core -> renderer -> scene -> audio, network -> ui -> scenefile -> app

Only engine/app includes engine/platform/linux, which implements interfaces declared in the
layers it serves (it may include any layer but app). engine/log/Log.h stands alone (its own
library, engine_log) and may be used by every layer, the game, the servers and the tools.
Nothing in engine/ includes game/, servers/, app/, tools/ or tests/.

The game and the programs around it:
- game/Rules and game/Net use nothing of the engine but GAME_ALLOWED, and nothing of the
  game but each other.
- game/Table/Records (the readers and builders of the room servers' records) uses only the
  log and the standard library.
- game/Login and game/Table use the engine but never engine/platform/linux, nor a platform
  library (GLFW, EGL, ...), except the hall's own Linux stand-ins in game/Login/linux/ (the
  native facade, the store and payment fakes), which may. A stand-in header that reaches the
  platform layer counts as the platform layer for the code that includes it. Both may include
  game/Rules and game/Net; game/Table also game/Table/Records and game/Login (the hall's tips
  and IndexScene serve the tables); game/Login never includes game/Table: the hall reaches the
  tables through a factory seam.
- game/Settings (the settings file of the system, which both ends read and the local servers
  write) includes nothing of the project but the log, game/Net/PacketCipherSettings.h, core's
  header-only JSON depth count and itself, so that the servers and the tools take no more than
  the settings with it. The hall, the tables, the program, the servers and the tools may
  include it; game/Rules, game/Net and game/Table/Records may not.
- servers/ uses game/Rules, engine/core, the log and game/Settings: never the client
  (game/Login, game/Table, its record readers in game/Table/Records, nor game/Net, so that a
  misreading on one side of the protocol shows).
- app/ (the program) alone includes the platform layer and the game together; it never
  includes servers/, tools/ or tests/.
- tools/ (asset tools and demos) may use the engine with its platform layer, game/Rules,
  game/Net, tests/support and the settings file (game/Settings); never the hall, the tables,
  the program or the servers. The tables' demo (tools/table_demo) alone may also use
  game/Table and servers/ (its scripted room).
Every include of the project is written from the repository root, so that each edge is seen.

Inside game/Table the includes also run one way between classes: no header/source pair reaches
itself again through the pairs it includes (a scene includes its table layer, and the layer
talks back through a narrow interface of actions, never the scene's header).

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

# The demo of the game tables, which runs a table scene against a scripted room.
TABLE_DEMO = "tools/table_demo/"

# The log: any layer, the game, the servers and the tools may include it.
LOG = "engine/log/Log.h"

# What game/Rules and game/Net may use of the engine: the log, and header-only helpers of
# core that include nothing of the engine.
GAME_ALLOWED = {LOG, "engine/core/ByteOrder.h", "engine/core/ThreadSafety.h"}

# The settings file of the system, shared by the client, the servers and the tools, and what
# it may include of the project besides itself.
SETTINGS = "game/Settings"
SETTINGS_ALLOWED = {LOG, "game/Net/PacketCipherSettings.h", "engine/core/JsonDepth.h"}

# The directories read, and the top-level directories a project include may name.
WALKED = ("engine", "game", "servers", "app", "tools")
PROJECT_TOPS = set(WALKED) | {"tests", "bench", "fuzz"}

# The parts of the game, most specific first.
GAME_AREAS = ("game/Rules", "game/Net", "game/Settings", "game/Login/linux", "game/Login",
              "game/Table/Records", "game/Table")
HALL_AND_TABLES = ("game/Login", "game/Table")

# Libraries of the system that only the platform layer talks to (angle-bracket includes).
PLATFORM_LIBRARIES = ("EGL/", "GLFW/", "X11/", "fontconfig/", "AL/", "curl/")

# The C++17 standard library, with the C headers in both spellings: all that
# game/Table/Records includes besides the log and its own headers.
STANDARD_HEADERS = set("""
algorithm any array atomic bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes
climits clocale cmath codecvt complex condition_variable csetjmp csignal cstdarg cstddef
cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution
filesystem forward_list fstream functional future initializer_list iomanip ios iosfwd
iostream istream iterator limits list locale map memory memory_resource mutex new numeric
optional ostream queue random ratio regex scoped_allocator set shared_mutex sstream stack
stdexcept streambuf string string_view system_error thread tuple type_traits typeindex
typeinfo unordered_map unordered_set utility valarray variant vector
assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h signal.h
stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h
""".split())

# Edges still to remove: (including file, included header) -> why it is still there. An entry
# whose edge is gone fails the check, so the list only shrinks.
ALLOWED_EDGES = {}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")

# A tree with fewer includes than this, or without these parts, was not really read.
MIN_INCLUDES = 100
EXPECTED_PARTS = {"engine/gl", "engine/core", "engine/renderer", "engine/scene", "engine/app",
                  "engine/" + PLATFORM, "game/Rules", "game/Net"}


def engine_part(path):
    """The layer name of an engine path (engine/<dir>/...), or None outside the engine."""
    parts = path.split("/")
    if len(parts) < 3 or parts[0] != "engine":
        return None
    if parts[1] == "platform":
        return PLATFORM
    return parts[1]


def area(path):
    """The part of the tree a path belongs to: "engine/<layer>", one of GAME_AREAS, a
    top-level directory, or None where no rule covers it."""
    top = path.split("/", 1)[0]
    if top == "engine":
        part = engine_part(path)
        return "engine/" + part if part else None
    if top == "game":
        for name in GAME_AREAS:
            if path.startswith(name + "/"):
                return name
        return None
    if top in PROJECT_TOPS and "/" in path:
        return top
    return None


def in_area(name, prefixes):
    return any(name == p or name.startswith(p + "/") for p in prefixes)


def engine_problem(src, dst):
    """Why engine layer src including engine layer dst runs backwards, or None."""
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


def hall_or_table_problem(src, header, dst):
    """game/Login (with its Linux stand-ins) and game/Table."""
    if dst == "engine/" + PLATFORM:
        if src == "game/Login/linux":
            return None
        return ("game/Login and game/Table never include engine/platform/linux (only the "
                "stand-ins in game/Login/linux/ do)")
    if dst.startswith("engine/"):
        return None
    if dst in ("game/Rules", "game/Net", SETTINGS) or in_area(dst, ("game/Login",)):
        return None
    if in_area(dst, ("game/Table",)):
        if src == "game/Table":
            return None
        return ("game/Login never includes game/Table: the hall reaches the tables through a "
                "factory seam")
    return "the game never includes " + dst.split("/", 1)[0] + "/"


def problem(source, header):
    """Why source including the project header runs backwards, or None when the edge is fine."""
    src = area(source)
    dst = area(header)
    if src is None:
        return "no layering rule covers this directory (add one to tests/layout/check_layers.py)"
    if dst is None:
        return "unknown directory"
    if src.startswith("engine/"):
        if header == LOG:
            return None
        if not dst.startswith("engine/"):
            return "the engine never includes " + dst.split("/", 1)[0] + "/"
        return engine_problem(src[len("engine/"):], dst[len("engine/"):])
    if src in ("game/Rules", "game/Net"):
        if dst.startswith("engine/"):
            if header in GAME_ALLOWED:
                return None
            return "game/Rules and game/Net use only " + ", ".join(sorted(GAME_ALLOWED))
        if dst in ("game/Rules", "game/Net"):
            return None
        return "game/Rules and game/Net use nothing of the game but each other"
    if src == "game/Table/Records":
        if header == LOG or dst == src:
            return None
        return "game/Table/Records uses only the log and the standard library"
    if src == SETTINGS:
        if header in SETTINGS_ALLOWED or dst == SETTINGS:
            return None
        return "game/Settings uses only " + ", ".join(sorted(SETTINGS_ALLOWED)) + " of the project"
    if in_area(src, HALL_AND_TABLES):
        return hall_or_table_problem(src, header, dst)
    if src == "servers":
        if header == LOG or dst in ("engine/core", "game/Rules", SETTINGS, "servers"):
            return None
        return "servers/ use only game/Rules, engine/core, the log and " + SETTINGS
    if src == "app":
        if dst.startswith("engine/") or dst.startswith("game/") or dst == "app":
            return None
        return "the program never includes " + dst + "/"
    if src == "tools":
        if dst.startswith("engine/") or dst in ("game/Rules", "game/Net", SETTINGS, "tools"):
            return None
        if header.startswith("tests/support/"):
            return None
        if source.startswith(TABLE_DEMO) and dst in ("game/Table", "servers"):
            return None
        return ("the tools use the engine, game/Rules, game/Net, tests/support and " + SETTINGS +
                " only")
    return "no layering rule covers this directory (add one to tests/layout/check_layers.py)"


def system_problem(source, header):
    """Why source including the system header <header> breaks its layer, or None."""
    src = area(source)
    if src == "game/Table/Records" and header not in STANDARD_HEADERS:
        return "game/Table/Records uses only the log and the standard library"
    if src in HALL_AND_TABLES and header.startswith(PLATFORM_LIBRARIES):
        return "game/Login and game/Table leave the system's libraries to the platform layer"
    return None


def may_include_platform(source):
    return problem(source, "engine/" + PLATFORM + "/GLViewImpl.h") is None


def stand_ins_reaching_platform(edges):
    """The headers of game/Login/linux that include the platform layer, directly or through
    another stand-in header."""
    reaching = set()
    changed = True
    while changed:
        changed = False
        for source, _, header, quoted in edges:
            if source in reaching or area(source) != "game/Login/linux" or not quoted:
                continue
            if area(header) == "engine/" + PLATFORM or header in reaching:
                reaching.add(source)
                changed = True
    return reaching


def read_tree(root):
    """Every include of the walked directories as (source, line number, header, quoted), the
    parts of the tree seen, and the errors met while reading."""
    edges = []
    parts = set()
    errors = []

    def walk_error(error):
        errors.append(f"cannot read {error.filename}: {error.strerror}")

    for top in WALKED:
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for directory, subdirectories, files in os.walk(base, onerror=walk_error):
            subdirectories.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                source = os.path.relpath(path, root).replace(os.sep, "/")
                parts.add(area(source))
                try:
                    with open(path, encoding="utf-8", errors="replace") as text:
                        lines = list(text)
                except OSError as error:
                    errors.append(f"cannot read {source}: {error.strerror}")
                    continue
                for number, line in enumerate(lines, 1):
                    match = INCLUDE.match(line)
                    if match:
                        edges.append((source, number, match.group(2), match.group(1) == '"'))
    return edges, parts, errors


def edge_problem(source, header, quoted, reaching):
    top = header.split("/", 1)[0]
    if top not in PROJECT_TOPS or "/" not in header:
        if quoted:
            return "write project includes from the repository root, so that this check sees them"
        return system_problem(source, header)
    why = problem(source, header)
    if why is None and header in reaching and not may_include_platform(source):
        why = "reaches engine/platform/linux through a stand-in header"
    return why


def unit(path):
    """A header/source pair: the path without its suffix."""
    return os.path.splitext(path)[0]


def table_circles(edges):
    """Include circles between the header/source pairs of game/Table (Records aside): one
    (source, line number, header, the circle's pairs) per circle, at the include by which the
    circle's first pair enters it."""
    graph = {}
    first_edge = {}
    for source, number, header, quoted in edges:
        if not quoted or area(source) != "game/Table" or area(header) != "game/Table":
            continue
        src, dst = unit(source), unit(header)
        if src == dst:
            continue
        graph.setdefault(src, set()).add(dst)
        first_edge.setdefault((src, dst), (source, number, header))

    def path_back(start, to):
        """The shortest path of pairs from start to `to`, or None."""
        came_from = {start: None}
        queue = [start]
        while queue:
            node = queue.pop(0)
            for nxt in sorted(graph.get(node, ())):
                if nxt in came_from:
                    continue
                came_from[nxt] = node
                if nxt == to:
                    path = [nxt]
                    while came_from[path[-1]] is not None:
                        path.append(came_from[path[-1]])
                    return list(reversed(path))
                queue.append(nxt)
        return None

    circles = []
    seen = set()
    for start in sorted(graph):
        if start in seen:
            continue
        for nxt in sorted(graph[start]):
            back = path_back(nxt, start)
            if back is None:
                continue
            circle = [start] + back
            seen.update(circle)
            source, number, header = first_edge[(start, nxt)]
            circles.append((source, number, header, circle))
            break
    return circles


def check(root):
    """Runs the check on a tree: (exit status, lines to print)."""
    if not root or not os.path.isdir(os.path.join(root, "engine", "core")):
        return 2, ["layout: no source tree (set DDZ_SOURCE_DIR to the repository)"]

    edges, parts, errors = read_tree(root)
    if errors:
        return 2, ["layout: the tree was not read whole:"] + ["  " + e for e in errors]
    if len(edges) < MIN_INCLUDES or not EXPECTED_PARTS <= parts:
        return 2, [f"layout: read only {len(edges)} includes in {sorted(p for p in parts if p)}"
                   f"; expected at least {MIN_INCLUDES} in {sorted(EXPECTED_PARTS)} under {root}"]

    reaching = stand_ins_reaching_platform(edges)
    failures = []
    used_allowances = set()
    for source, number, header, quoted in edges:
        why = edge_problem(source, header, quoted, reaching)
        if why is None:
            continue
        if (source, header) in ALLOWED_EDGES:
            used_allowances.add((source, header))
            continue
        src = area(source) or source.rsplit("/", 1)[0]
        dst = area(header) or header.rsplit("/", 1)[0]
        failures.append(f"{source}:{number}: {src} -> {dst} ({header}): {why}")

    for source, number, header, circle in table_circles(edges):
        names = " -> ".join(name.rsplit("/", 1)[-1] for name in circle)
        failures.append(f"{source}:{number}: game/Table -> game/Table ({header}): include circle "
                        f"{names}")

    for edge in sorted(set(ALLOWED_EDGES) - used_allowances):
        failures.append(f"{edge[0]}: the allowed edge to {edge[1]} is gone; take it off the list")

    if failures:
        return 1, [f"layout: {len(failures)} include(s) against the layering:"] + [
            "  " + failure for failure in failures]
    return 0, [f"layout: {len(edges)} includes read, every edge runs one way"]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("DDZ_SOURCE_DIR", "")
    status, lines = check(root)
    for line in lines:
        print(line)
    return status


if __name__ == "__main__":
    sys.exit(main())
