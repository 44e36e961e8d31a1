#!/usr/bin/env python3
"""The layering check on small throwaway trees: a clean tree passes with every kind of edge the
rules allow, each rule fails on one include injected against it, and a tree that was not read
whole never passes."""

import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("check_layers",
                                               os.path.join(HERE, "check_layers.py"))
check_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_layers)


def include(*headers):
    return "".join(f'#include "{h}"\n' if not h.startswith("<") else f"#include {h}\n"
                   for h in headers)


# A tree that passes, with one edge of each kind the rules allow.
CLEAN_TREE = {
    "engine/log/Log.h": include("<cstdio>"),
    "engine/gl/GLDispatch.h": include("engine/log/Log.h"),
    "engine/core/Ref.h": include("engine/gl/GLDispatch.h"),
    "engine/core/ByteOrder.h": include("<cstdint>"),
    "engine/core/Filler.cpp": include("engine/log/Log.h") * check_layers.MIN_INCLUDES,
    "engine/renderer/Renderer.h": include("engine/core/Ref.h"),
    "engine/scene/Node.h": include("engine/renderer/Renderer.h"),
    "engine/platform/linux/GLViewImpl.h": include("engine/scene/Node.h", "<EGL/egl.h>"),
    "engine/app/Director.h": include("engine/scene/Node.h", "engine/platform/linux/GLViewImpl.h"),
    "game/Rules/Rules.h": include("engine/log/Log.h", "engine/core/ByteOrder.h", "<vector>"),
    "game/Net/Net.h": include("engine/core/ByteOrder.h", "game/Rules/Rules.h", "<sys/socket.h>"),
    "game/Net/PacketCipherSettings.h": include("<array>"),
    "game/Settings/SystemSettings.h": include("game/Net/PacketCipherSettings.h",
                                              "engine/log/Log.h", "game/Settings/Defaults.h",
                                              "<rapidjson/document.h>"),
    "game/Settings/Defaults.h": include("<string>"),
    "game/Table/Records/Record.h": include("engine/log/Log.h", "<cstdint>", "<vector>",
                                           "game/Table/Records/Reader.h"),
    "game/Table/Records/Reader.h": include("<string>"),
    "game/Login/Hall.h": include("engine/scene/Node.h", "engine/app/Director.h",
                                 "game/Rules/Rules.h", "game/Net/Net.h",
                                 "game/Login/linux/Payment.h", "game/Settings/SystemSettings.h"),
    "game/Login/linux/Payment.h": include("engine/core/Ref.h"),
    "game/Login/linux/Native.h": include("engine/platform/linux/GLViewImpl.h", "<GLFW/glfw3.h>"),
    "game/Login/linux/Store.cpp": include("game/Login/linux/Native.h", "game/Login/Hall.h"),
    "game/Table/Table.cpp": include("game/Login/Hall.h", "game/Table/Records/Record.h",
                                    "game/Net/Net.h", "engine/scene/Node.h"),
    "servers/Room.cpp": include("game/Rules/Rules.h", "engine/core/Ref.h", "engine/log/Log.h",
                                "servers/Room.h", "game/Settings/SystemSettings.h",
                                "game/Settings/Defaults.h", "<thread>"),
    "servers/Room.h": include("<string>"),
    "app/main.cpp": include("engine/platform/linux/GLViewImpl.h", "game/Login/Hall.h",
                            "game/Table/Table.h", "game/Login/linux/Native.h",
                            "game/Settings/SystemSettings.h"),
    "game/Table/Table.h": include("game/Settings/SystemSettings.h"),
    "tools/demo.cpp": include("engine/platform/linux/GLViewImpl.h", "game/Rules/Rules.h",
                              "tests/support/ImageEncoders.h", "tools/Demo.h",
                              "game/Settings/SystemSettings.h"),
    "tools/Demo.h": "",
    "tools/table_demo/main.cpp": include("game/Table/Table.h", "servers/Room.h",
                                         "tools/Demo.h"),
}

# (file, what it includes, the reason its failure line must give)
AGAINST_THE_RULES = [
    ("engine/core/Cards.h", "game/Rules/Rules.h", "the engine never includes game/"),
    ("engine/scene/Rooms.h", "servers/Room.h", "the engine never includes servers/"),
    ("engine/app/Entry.h", "app/Main.h", "the engine never includes app/"),
    ("engine/core/Demo.h", "tools/Demo.h", "the engine never includes tools/"),
    ("engine/core/Up.h", "engine/scene/Node.h", "runs against the layer order"),
    ("engine/renderer/Window.h", "engine/platform/linux/GLViewImpl.h", "only engine/app"),
    ("game/Rules/Draw.h", "engine/scene/Node.h", "game/Rules and game/Net use only"),
    ("game/Net/Hall.h", "game/Login/Hall.h", "use nothing of the game but each other"),
    ("game/Table/Records/Ref.h", "engine/core/Ref.h", "game/Table/Records uses only the log"),
    ("game/Table/Records/Net.h", "game/Net/Net.h", "game/Table/Records uses only the log"),
    ("game/Table/Records/Png.h", "<png.h>", "game/Table/Records uses only the log"),
    ("game/Login/Window.h", "engine/platform/linux/GLViewImpl.h",
     "never include engine/platform/linux"),
    ("game/Table/Window.h", "engine/platform/linux/GLViewImpl.h",
     "never include engine/platform/linux"),
    ("game/Table/Glfw.cpp", "<GLFW/glfw3.h>", "leave the system's libraries to the platform"),
    ("game/Login/Rooms.h", "game/Table/Table.h", "factory seam"),
    ("game/Login/Records.h", "game/Table/Records/Record.h", "factory seam"),
    ("game/Login/linux/Tables.h", "game/Table/Table.h", "factory seam"),
    ("game/Login/Alert.cpp", "game/Login/linux/Native.h", "through a stand-in header"),
    ("game/Table/Alert.cpp", "game/Login/linux/Native.h", "through a stand-in header"),
    ("game/Table/Entry.cpp", "app/Main.h", "the game never includes app/"),
    ("game/Table/Seeds.cpp", "servers/Room.h", "the game never includes servers/"),
    ("game/Misc/Thing.h", "engine/log/Log.h", "no layering rule covers this directory"),
    ("game/Login/Relative.cpp", "Hall.h", "from the repository root"),
    ("servers/Hall.cpp", "game/Login/Hall.h", "servers/ use only"),
    ("servers/Tables.cpp", "game/Table/Table.h", "servers/ use only"),
    ("servers/Records.cpp", "game/Table/Records/Record.h", "servers/ use only"),
    ("servers/Packets.cpp", "game/Net/Net.h", "servers/ use only"),
    ("servers/Draw.cpp", "engine/scene/Node.h", "servers/ use only"),
    ("servers/Cipher.cpp", "game/Net/PacketCipherSettings.h", "servers/ use only"),
    ("game/Settings/SystemSettings.cpp", "engine/core/Ref.h", "game/Settings uses only"),
    ("game/Settings/SystemSettings.cpp", "game/Net/Net.h", "game/Settings uses only"),
    ("game/Settings/SystemSettings.cpp", "game/Login/Hall.h", "game/Settings uses only"),
    ("game/Settings/Cards.h", "game/Rules/Rules.h", "game/Settings uses only"),
    ("game/Settings/Tables.h", "game/Table/Table.h", "game/Settings uses only"),
    # Only the settings directory is shared: the hall's other files stay the client's, whatever
    # they are called.
    ("servers/Installed.cpp", "game/Login/InstalledSettings.h", "servers/ use only"),
    ("servers/Old.cpp", "game/Login/SystemSettings.h", "servers/ use only"),
    ("tools/Installed.cpp", "game/Login/InstalledSettings.h", "the tools use the engine"),
    ("game/Net/Settings.h", "game/Settings/SystemSettings.h",
     "use nothing of the game but each other"),
    ("game/Rules/Settings.h", "game/Settings/SystemSettings.h",
     "use nothing of the game but each other"),
    ("game/Table/Records/Settings.h", "game/Settings/SystemSettings.h",
     "game/Table/Records uses only the log"),
    ("engine/core/Settings.h", "game/Settings/SystemSettings.h", "the engine never includes game/"),
    ("app/Local.cpp", "servers/Room.h", "the program never includes servers"),
    ("app/Demo.cpp", "tools/Demo.h", "the program never includes tools"),
    ("tools/Hall.cpp", "game/Login/Hall.h", "the tools use the engine"),
    ("tools/Play.cpp", "app/Main.h", "the tools use the engine"),
    ("tools/Tables.cpp", "game/Table/Table.h", "the tools use the engine"),
    ("tools/table_demo/Hall.cpp", "game/Login/Hall.h", "the tools use the engine"),
    ("tools/table_demo/Play.cpp", "app/Main.h", "the tools use the engine"),
]


def write_tree(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)


class LayeringCheck(unittest.TestCase):
    def run_on(self, files):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, files)
            return check_layers.check(root)

    def test_a_clean_tree_with_every_allowed_kind_of_edge_passes(self):
        status, lines = self.run_on(CLEAN_TREE)
        self.assertEqual(status, 0, "\n".join(lines))

    def test_each_rule_fails_on_one_include_against_it(self):
        for source, header, reason in AGAINST_THE_RULES:
            with self.subTest(source=source, header=header):
                tree = dict(CLEAN_TREE)
                tree[source] = tree.get(source, "") + "// one line before\n" + include(header)
                status, lines = self.run_on(tree)
                self.assertEqual(status, 1, "\n".join(lines))
                failures = lines[1:]
                self.assertEqual(len(failures), 1, "\n".join(lines))
                self.assertIn(f"{source}:2:", failures[0])
                self.assertIn(reason, failures[0])

    def test_an_allowed_edge_that_is_gone_fails(self):
        edge = ("game/Login/Hall.h", "engine/platform/linux/GLViewImpl.h")
        original = dict(check_layers.ALLOWED_EDGES)
        check_layers.ALLOWED_EDGES[edge] = "kept while it moves"
        try:
            tree = dict(CLEAN_TREE)
            tree[edge[0]] += include(edge[1])
            self.assertEqual(self.run_on(tree)[0], 0)
            status, lines = self.run_on(CLEAN_TREE)
            self.assertEqual(status, 1)
            self.assertIn("is gone; take it off the list", lines[1])
        finally:
            check_layers.ALLOWED_EDGES.clear()
            check_layers.ALLOWED_EDGES.update(original)

    def test_an_include_circle_between_the_tables_classes_fails(self):
        # (name, files added to the clean tree, the circle's failure line or None for a pass)
        cases = [
            ("a scene and its layer include each other",
             {"game/Table/Scene.h": include("game/Table/Actions.h"),
              "game/Table/Scene.cpp": include("game/Table/Scene.h", "game/Table/Layer.h"),
              "game/Table/Layer.h": "",
              "game/Table/Layer.cpp": include("game/Table/Layer.h", "game/Table/Scene.h")},
             "game/Table/Layer.cpp:2: game/Table -> game/Table (game/Table/Scene.h): "
             "include circle Layer -> Scene -> Layer"),
            ("three classes round",
             {"game/Table/A.h": include("game/Table/B.h"),
              "game/Table/B.cpp": include("game/Table/C.h"),
              "game/Table/C.cpp": include("game/Table/A.h")},
             "game/Table/A.h:1: game/Table -> game/Table (game/Table/B.h): "
             "include circle A -> B -> C -> A"),
            ("the layer talks back through the scene's actions",
             {"game/Table/Scene.h": include("game/Table/Actions.h"),
              "game/Table/Scene.cpp": include("game/Table/Scene.h", "game/Table/Layer.h"),
              "game/Table/Layer.h": include("game/Table/Actions.h"),
              "game/Table/Layer.cpp": include("game/Table/Layer.h"),
              "game/Table/Actions.h": ""},
             None),
        ]
        for name, files, failure in cases:
            with self.subTest(name):
                status, lines = self.run_on({**CLEAN_TREE, **files})
                if failure is None:
                    self.assertEqual(status, 0, "\n".join(lines))
                else:
                    self.assertEqual(status, 1, "\n".join(lines))
                    self.assertEqual(lines[1:], ["  " + failure])

    def test_a_tree_not_read_whole_never_passes(self):
        without_net = {k: v for k, v in CLEAN_TREE.items() if not k.startswith("game/Net/")}
        few_includes = {k: v for k, v in CLEAN_TREE.items() if k != "engine/core/Filler.cpp"}
        cases = [("empty", {}), ("without game/Net", without_net),
                 ("too few includes", few_includes)]
        for name, files in cases:
            with self.subTest(name):
                status, lines = self.run_on(files)
                self.assertEqual(status, 2, "\n".join(lines))

    def test_an_unreadable_source_stops_the_check(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, CLEAN_TREE)
            os.symlink(os.path.join(root, "missing.h"), os.path.join(root, "game/Table/Lost.h"))
            status, lines = check_layers.check(root)
        self.assertEqual(status, 2)
        self.assertIn("game/Table/Lost.h", "\n".join(lines))


if __name__ == "__main__":
    unittest.main()
