#!/usr/bin/env python3
"""The repository's own checks on small trees of their own. The layer check: clean, the tree passes; with
one deliberate reference against the layers of each kind the README names, it fails and says which.
The format check: also in a copy that is not a git work tree."""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = REPOSITORY / "scripts" / "check-layers.py"
# The folders lowest first: the library each CMake file defines, what it links and whose header its
# source includes, all of it allowed.
FOLDERS = {
    "tqhsx": ("tqhsx", "", None),
    "core": ("core", "tqhsx Qt6::Core Qt6::Network", "tqhsx"),
    "widgets": ("widgets", "core Qt6::Widgets", "core"),
    "datasources": ("datasources", "widgets", "widgets"),
    "screenpop": ("screenpop", "widgets", "widgets"),
    "wizard": ("wizard", "datasources screenpop", "datasources"),
    "app": ("app", "wizard", "wizard"),
    "tools": ("fakecloud", "core Qt6::Gui", "core"),
}


def make_tree(root):
    for folder, (library, links, below) in FOLDERS.items():
        (root / folder).mkdir()
        (root / folder / f"Unit_{folder}.h").write_text("#pragma once\n")
        include = f'#include "Unit_{below}.h"\n' if below else ""
        (root / folder / f"Unit_{folder}.cpp").write_text(f'#include "Unit_{folder}.h"\n{include}'
                                                           "#include <QString>\n#include <vector>\n")
        (root / folder / "CMakeLists.txt").write_text(
            f"add_library({library} STATIC Unit_{folder}.cpp)\n"
            f"target_include_directories({library} PUBLIC ${{CMAKE_CURRENT_SOURCE_DIR}})\n"
            + (f"target_link_libraries({library} PUBLIC {links})\n" if links else ""))


def append(path, text):
    with open(path, "a", encoding="utf-8") as file:
        file.write(text)


# (what is done to the clean tree, a text the check must print); None: the check passes.
CASES = {
    "clean tree": (lambda r: None, None),
    "a quoted include of a higher folder's header": (
        lambda r: append(r / "core" / "Unit_core.cpp", '#include "Unit_wizard.h"\n'),
        'core/Unit_core.cpp includes "Unit_wizard.h" from wizard/'),
    "an angle-bracket include of a higher folder's header": (
        lambda r: append(r / "widgets" / "Unit_widgets.cpp", "#include <Unit_app.h>\n"),
        "widgets/Unit_widgets.cpp includes <Unit_app.h> from app/"),
    "an include through an include folder the CMake file adds": (
        lambda r: ((r / "app" / "private").mkdir(), (r / "app" / "private" / "Unit_hidden.h").write_text(""),
                   append(r / "core" / "CMakeLists.txt",
                          "target_include_directories(core PRIVATE ${CMAKE_SOURCE_DIR}/app/private)\n"),
                   append(r / "core" / "Unit_core.cpp", "#include <Unit_hidden.h>\n")),
        "core/Unit_core.cpp includes <Unit_hidden.h> from app/"),
    "an include folder of a higher folder added": (
        lambda r: append(r / "datasources" / "CMakeLists.txt",
                         "target_include_directories(datasources PRIVATE ../wizard)\n"),
        "datasources/CMakeLists.txt: adds the include folder"),
    "a sibling's header": (
        lambda r: append(r / "datasources" / "Unit_datasources.cpp", '#include "Unit_screenpop.h"\n'),
        "from screenpop/"),
    "core including a widget header": (
        lambda r: append(r / "core" / "Unit_core.cpp", "#include <QWidget>\n"),
        "core/Unit_core.cpp includes <QWidget>, a header of Qt's GUI"),
    "core including a header by its module path": (
        lambda r: append(r / "core" / "Unit_core.h", "#include <QtGui/QColor>\n"),
        "core/Unit_core.h includes <QtGui/QColor>, a header of Qt's GUI"),
    "core linking Qt's widgets": (
        lambda r: append(r / "core" / "CMakeLists.txt", "target_link_libraries(core PRIVATE Qt6::Widgets)\n"),
        "core/CMakeLists.txt: core links Qt6::Widgets, a GUI module"),
    "core linking Qt's GUI through a variable": (
        lambda r: append(r / "core" / "CMakeLists.txt",
                         "set(DRAWING Qt6::Gui)\ntarget_link_libraries(core PUBLIC ${DRAWING})\n"),
        "core/CMakeLists.txt: core links Qt6::Gui, a GUI module"),
    "a link through a variable": (
        lambda r: append(r / "widgets" / "CMakeLists.txt",
                         "set(WIDGET_LIBS core wizard)\ntarget_link_libraries(widgets PRIVATE ${WIDGET_LIBS})\n"),
        "widgets/CMakeLists.txt: links wizard from wizard/"),
    "a link through a generator expression": (
        lambda r: append(r / "core" / "CMakeLists.txt",
                         "target_link_libraries(core PRIVATE $<$<CONFIG:Debug>:app>)\n"),
        "core/CMakeLists.txt: links app from app/"),
    "a source file of a higher folder": (
        lambda r: append(r / "widgets" / "CMakeLists.txt",
                         "target_sources(widgets PRIVATE ${CMAKE_SOURCE_DIR}/app/Unit_app.cpp)\n"),
        "widgets/CMakeLists.txt: builds"),
    "a higher library's objects": (
        lambda r: append(r / "core" / "CMakeLists.txt",
                         "add_library(coreextra STATIC $<TARGET_OBJECTS:wizard>)\n"),
        "core/CMakeLists.txt: builds wizard from wizard/"),
    "a fake including the program's higher parts": (
        lambda r: append(r / "tools" / "Unit_tools.cpp", '#include "Unit_widgets.h"\n'),
        'tools/Unit_tools.cpp includes "Unit_widgets.h" from widgets/'),
    "a fake linking the program's higher parts": (
        lambda r: append(r / "tools" / "CMakeLists.txt", "target_link_libraries(fakecloud PRIVATE datasources)\n"),
        "tools/CMakeLists.txt: links datasources from datasources/"),
    "the program linking a fake": (
        lambda r: append(r / "app" / "CMakeLists.txt", "target_link_libraries(app PRIVATE fakecloud)\n"),
        "app/CMakeLists.txt: links fakecloud from tools/"),
    "the program including a fake": (
        lambda r: append(r / "app" / "Unit_app.cpp", '#include "Unit_tools.h"\n'),
        'app/Unit_app.cpp includes "Unit_tools.h" from tools/'),
    "a comment naming a higher library": (
        lambda r: append(r / "core" / "CMakeLists.txt", "# target_link_libraries(core PRIVATE app)\n"),
        None),
}


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for name, (change, expected) in CASES.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                make_tree(root)
                change(root)
                run = subprocess.run([sys.executable, str(SCRIPT), "--root", str(root)], capture_output=True,
                                     text=True)
                if expected is None:
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                else:
                    self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                    self.assertIn(expected, run.stdout)


class CheckFormat(unittest.TestCase):
    def test_a_copy_without_git(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "scripts").mkdir()
            shutil.copy(REPOSITORY / "scripts" / "check-format.sh", root / "scripts")
            shutil.copy(REPOSITORY / ".clang-format", root)
            for name in ("core", "build"):
                (root / name).mkdir()
            (root / "core" / "Unit_a.cpp").write_text("int Answer() {\n    return 42;\n}\n")
            # Build folders hold generated files that nobody formats.
            (root / "build" / "moc_a.cpp").write_text("int  Generated( ){return 1;}\n")
            run = subprocess.run(["bash", "scripts/check-format.sh"], cwd=root, capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            (root / "core" / "Unit_a.cpp").write_text("int Answer(){return 42;}\n")
            run = subprocess.run(["bash", "scripts/check-format.sh"], cwd=root, capture_output=True, text=True)
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
            self.assertIn("core/Unit_a.cpp", run.stdout)


if __name__ == "__main__":
    unittest.main()
