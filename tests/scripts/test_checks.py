#!/usr/bin/env python3
"""The repository's own checks on small trees of their own. The layer check: clean, the tree passes; with
one deliberate reference against the layers of each kind the README names, in the sources or in the
libraries built from them, it fails and says which, naming paths within the tree; and so it does for each
form in which core or a core test reaches a Qt module outside core's list, in the sources or in the test
programs built from them. The format check: also in a copy that is not a git work tree."""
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
    # The tests as the repository has them: a function that makes a test program, the test mains (one
    # for core's tests, one that draws) and a test of core.
    write(root / "tests" / "CMakeLists.txt",
          "function(vox_add_test)\n"
          '    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})\n'
          "    add_executable(${T_NAME} ${T_SOURCES})\n"
          "    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})\n"
          "endfunction()\n"
          "add_library(testmain_core STATIC support/TestMainCore.cpp)\n"
          "target_link_libraries(testmain_core PUBLIC Qt6::Core Qt6::Test)\n"
          "add_library(testmain_gui STATIC support/TestMainGui.cpp)\n"
          "target_link_libraries(testmain_gui PUBLIC Qt6::Widgets)\n"
          "add_subdirectory(core)\n")
    write(root / "tests" / "core" / "CMakeLists.txt",
          "vox_add_test(NAME test_core_a SOURCES test_a.cpp LIBS core testmain_core)\n")
    write(root / "tests" / "core" / "test_a.cpp", '#include "Unit_core.h"\n#include <QString>\n#include <QTest>\n')


def append(path, text):
    with open(path, "a", encoding="utf-8") as file:
        file.write(text)


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)


# (what is done to the clean tree, the text or texts the check must print); None: the check passes.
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
        ("core/Unit_core.cpp includes <Unit_hidden.h> from app/",
         "core/CMakeLists.txt: adds the include folder app/private from app/")),
    "an included fragment including a higher folder's header": (
        lambda r: ((r / "core" / "Unit_table.inc").write_text('#include "Unit_app.h"\n'),
                   append(r / "core" / "Unit_core.cpp", '#include "Unit_table.inc"\n')),
        'core/Unit_table.inc includes "Unit_app.h" from app/'),
    "an include folder of a higher folder added": (
        lambda r: append(r / "datasources" / "CMakeLists.txt",
                         "target_include_directories(datasources PRIVATE ../wizard)\n"),
        "datasources/CMakeLists.txt: adds the include folder wizard from wizard/"),
    "a sibling's header": (
        lambda r: append(r / "datasources" / "Unit_datasources.cpp", '#include "Unit_screenpop.h"\n'),
        "from screenpop/"),
    "core including a widget header": (
        lambda r: append(r / "core" / "Unit_core.cpp", "#include <QWidget>\n"),
        "core/Unit_core.cpp includes <QWidget>, a header of Qt's Widgets, a module core may not use"),
    "core including a header by its module path": (
        lambda r: append(r / "core" / "Unit_core.h", "#include <QtGui/QColor>\n"),
        "core/Unit_core.h includes <QtGui/QColor>, a header of Qt's Gui, a module core may not use"),
    "core including a header of a Qt module outside its list": (
        lambda r: append(r / "core" / "Unit_core.cpp", "#include <QtCharts/QChart>\n"),
        "core/Unit_core.cpp includes <QtCharts/QChart>, a header of Qt's Charts, a module core may not use"),
    "core linking Qt's widgets": (
        lambda r: append(r / "core" / "CMakeLists.txt", "target_link_libraries(core PRIVATE Qt6::Widgets)\n"),
        "core/CMakeLists.txt: core links Qt6::Widgets, a Qt module core may not use"),
    "core linking Qt's private GUI module": (
        lambda r: append(r / "core" / "CMakeLists.txt", "target_link_libraries(core PRIVATE Qt6::GuiPrivate)\n"),
        "core/CMakeLists.txt: core links Qt6::GuiPrivate, a Qt module core may not use"),
    "core linking a Qt module outside its list": (
        lambda r: append(r / "core" / "CMakeLists.txt", "target_link_libraries(core PRIVATE Qt6::Charts)\n"),
        "core/CMakeLists.txt: core links Qt6::Charts, a Qt module core may not use"),
    "core linking Qt's widgets through the module's variable": (
        lambda r: append(r / "core" / "CMakeLists.txt",
                         "target_link_libraries(core PRIVATE ${Qt6Widgets_LIBRARIES})\n"),
        "core/CMakeLists.txt: core links ${Qt6Widgets_LIBRARIES}, a Qt module core may not use"),
    "core linking Qt's widgets by the library's name": (
        lambda r: append(r / "core" / "CMakeLists.txt", "target_link_libraries(core PRIVATE Qt6Widgets)\n"),
        "core/CMakeLists.txt: core links Qt6Widgets, a Qt module core may not use"),
    "core linking Qt's versionless network module": (
        lambda r: append(r / "core" / "CMakeLists.txt", "target_link_libraries(core PRIVATE Qt::Network)\n"),
        None),
    "a core test linking Widgets": (
        lambda r: append(r / "tests" / "core" / "CMakeLists.txt",
                         "vox_add_test(NAME test_core_b SOURCES test_a.cpp LIBS core Qt6::Widgets)\n"),
        "tests/core/CMakeLists.txt: test_core_b links Qt6::Widgets, a Qt module core's tests may not use"),
    "a core test linking a test main that links Widgets": (
        lambda r: append(r / "tests" / "core" / "CMakeLists.txt",
                         "vox_add_test(NAME test_core_b SOURCES test_a.cpp LIBS core testmain_gui)\n"),
        "tests/core/CMakeLists.txt: test_core_b links Qt6::Widgets through testmain_gui, a Qt module core's "
        "tests may not use"),
    "a core test given Qt's GUI after it was made": (
        lambda r: append(r / "tests" / "core" / "CMakeLists.txt",
                         "target_link_libraries(test_core_a PRIVATE Qt6::Gui)\n"),
        "tests/core/CMakeLists.txt: test_core_a links Qt6::Gui, a Qt module core's tests may not use"),
    "a core test program of a subfolder linking the GUI library by name": (
        lambda r: write(r / "tests" / "core" / "https" / "CMakeLists.txt",
                        "add_executable(probe probe.cpp)\ntarget_link_libraries(probe PRIVATE -lQt6Gui)\n"),
        "tests/core/https/CMakeLists.txt: probe links -lQt6Gui, a Qt module core's tests may not use"),
    "a core test including a widget header": (
        lambda r: append(r / "tests" / "core" / "test_a.cpp", "#include <QWidget>\n"),
        "tests/core/test_a.cpp includes <QWidget>, a header of Qt's Widgets, a module core's tests may not use"),
    "a core test linking Qt's test module": (
        lambda r: append(r / "tests" / "core" / "CMakeLists.txt",
                         "vox_add_test(NAME test_core_b SOURCES test_a.cpp LIBS core Qt6::Test)\n"),
        None),
    "a widget test linking Widgets": (
        lambda r: write(r / "tests" / "widgets" / "CMakeLists.txt",
                        "vox_add_test(NAME test_widgets_a SOURCES test_a.cpp LIBS widgets testmain_gui)\n"),
        None),
    "a link through set_property": (
        lambda r: append(r / "core" / "CMakeLists.txt",
                         "set_property(TARGET core APPEND PROPERTY LINK_LIBRARIES wizard)\n"),
        "core/CMakeLists.txt: links wizard from wizard/"),
    "an interface link through set_target_properties": (
        lambda r: append(r / "widgets" / "CMakeLists.txt",
                         'set_target_properties(widgets PROPERTIES POSITION_INDEPENDENT_CODE ON\n'
                         '                      INTERFACE_LINK_LIBRARIES "core;app")\n'),
        "widgets/CMakeLists.txt: links app from app/"),
    "core linking Qt's GUI through a link property": (
        lambda r: append(r / "core" / "CMakeLists.txt",
                         "set_property(TARGET core PROPERTY INTERFACE_LINK_LIBRARIES Qt6::Gui)\n"),
        "core/CMakeLists.txt: core links Qt6::Gui, a Qt module core may not use"),
    "the root file's link_libraries": (
        lambda r: write(r / "CMakeLists.txt", "link_libraries(wizard)\n"),
        "CMakeLists.txt: links wizard from wizard/ into tqhsx/, core/, widgets/, datasources/, screenpop/, "
        "tools/"),
    "a lower target linked from a higher folder's file": (
        lambda r: append(r / "app" / "CMakeLists.txt", "target_link_libraries(core PRIVATE app)\n"),
        "app/CMakeLists.txt: links app from app/ into core/"),
    "a link property of a lower target set in the root file": (
        lambda r: write(r / "CMakeLists.txt", "set_target_properties(core PROPERTIES LINK_LIBRARIES datasources)\n"),
        "CMakeLists.txt: links datasources from datasources/ into core/"),
    "core linking Qt's GUI through a variable": (
        lambda r: append(r / "core" / "CMakeLists.txt",
                         "set(DRAWING Qt6::Gui)\ntarget_link_libraries(core PUBLIC ${DRAWING})\n"),
        "core/CMakeLists.txt: core links Qt6::Gui, a Qt module core may not use"),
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
    "a source file of a higher folder named by its path": (
        lambda r: append(r / "core" / "CMakeLists.txt", "target_sources(core PRIVATE ../app/Unit_app.cpp)\n"),
        "core/CMakeLists.txt: builds app/Unit_app.cpp from app/"),
    "a CMake include of a higher folder's file": (
        lambda r: (write(r / "app" / "AppLinks.cmake", "set(APP_LINKS app)\n"),
                   append(r / "core" / "CMakeLists.txt", "include(${CMAKE_SOURCE_DIR}/app/AppLinks.cmake)\n")),
        "core/CMakeLists.txt: includes the CMake file app/AppLinks.cmake from app/"),
    "a CMake include of a higher folder's module": (
        lambda r: (write(r / "wizard" / "cmake" / "WizardSteps.cmake", "set(STEPS ON)\n"),
                   append(r / "widgets" / "CMakeLists.txt",
                          "list(APPEND CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/wizard/cmake)\n"
                          "include(WizardSteps)\ninclude(GNUInstallDirs)\n")),
        "widgets/CMakeLists.txt: includes the CMake file wizard/cmake/WizardSteps.cmake from wizard/"),
    "a CMake include of a lower folder's file": (
        lambda r: (write(r / "core" / "CoreFlags.cmake", "set(CORE_FLAGS ON)\n"),
                   append(r / "app" / "CMakeLists.txt", "include(../core/CoreFlags.cmake)\n")),
        None),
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
                    for text in (expected,) if isinstance(expected, str) else expected:
                        self.assertIn(text, run.stdout)
                # The messages name files and folders as they lie in the tree, never where it was copied.
                self.assertNotIn(str(root.resolve()), run.stdout)
                self.assertNotIn(str(root), run.stdout)


# Built libraries read with --build: (what each library's one source holds, the text the check must
# print); None: the check passes. A library of folder F is libF.a in build/lib, tqhsx the shared
# libtqhsx.so in build/bin, as the build lays them out.
SYMBOL_CASES = {
    "a higher folder calling what a lower one defines": (
        {"core": "int CoreAnswer() { return 42; }",
         "app": "int CoreAnswer();\nint AppStart() { return CoreAnswer(); }"},
        None),
    "a function declared in core and defined in app": (
        {"core": "int AppHook(int);\nint CoreAnswer() { return AppHook(1); }",
         "app": "int AppHook(int a) { return a; }"},
        "build/lib/libcore.a: core uses AppHook(int), defined in app/ by build/lib/libapp.a"),
    "a sibling's function": (
        {"datasources": "namespace pop { void Run(); }\nvoid Preview() { pop::Run(); }",
         "screenpop": "namespace pop { void Run() {} }"},
        "datasources uses pop::Run(), defined in screenpop/"),
    "a virtual function of a lower class defined above": (
        {"widgets": "struct TPanel { virtual ~TPanel(); virtual int Paint(); };\n"
                    "int Draw() { TPanel* p = new TPanel; return p->Paint(); }",
         "wizard": "struct TPanel { virtual ~TPanel(); virtual int Paint(); };\n"
                   "TPanel::~TPanel() {}\nint TPanel::Paint() { return 1; }"},
        "widgets uses vtable for TPanel, defined in wizard/"),
    "the shared HTTPS library calling core": (
        {"tqhsx": "int CoreAnswer();\nint Fetch() { return CoreAnswer(); }",
         "core": "int CoreAnswer() { return 42; }"},
        "build/bin/libtqhsx.so: tqhsx uses CoreAnswer(), defined in core/ by build/lib/libcore.a"),
}


def build_libraries(root, sources):
    for folder, text in sources.items():
        source = root / "build" / "src" / f"{folder}.cpp"
        write(source, text + "\n")
        if folder == "tqhsx":
            target = root / "build" / "bin" / "libtqhsx.so"
            target.parent.mkdir(parents=True, exist_ok=True)
            subprocess.run(["c++", "-shared", "-fPIC", "-o", str(target), str(source)], check=True)
        else:
            objects = root / "build" / "src" / f"{folder}.o"
            subprocess.run(["c++", "-c", "-o", str(objects), str(source)], check=True)
            target = root / "build" / "lib" / f"lib{folder}.a"
            target.parent.mkdir(parents=True, exist_ok=True)
            subprocess.run(["ar", "rcs", str(target), str(objects)], check=True)


# Core test programs built with --build: (the Qt libraries each program in build/bin is linked with, the
# text the check must print); None: the check passes. test_core_a is a test of core in the small tree.
PROGRAM_CASES = {
    "a core test on Qt's core alone": ({"test_core_a": ["Qt6Core"]}, None),
    "a core test that needs Qt's GUI library": (
        {"test_core_a": ["Qt6Core", "Qt6Gui"]},
        "build/bin/test_core_a: test_core_a needs libQt6Gui.so.6, a Qt module core's tests may not use"),
    "a program that is no core test needing Qt's GUI library": ({"test_widgets_a": ["Qt6Gui"]}, None),
}


def build_programs(root, programs):
    source = root / "build" / "src" / "main.cpp"
    write(source, "int main() { return 0; }\n")
    for program, libraries in programs.items():
        target = root / "build" / "bin" / program
        target.parent.mkdir(parents=True, exist_ok=True)
        # Kept as needed whether or not the program calls them, as a test main's links are.
        subprocess.run(["c++", "-o", str(target), str(source), "-Wl,--no-as-needed"]
                       + [f"-l{library}" for library in libraries], check=True)


class CheckLayersOfBuiltLibraries(unittest.TestCase):
    def test_cases(self):
        for cases, build in ((SYMBOL_CASES, build_libraries), (PROGRAM_CASES, build_programs)):
            for name, (built, expected) in cases.items():
                with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                    root = pathlib.Path(folder)
                    make_tree(root)
                    build(root, built)
                    run = subprocess.run([sys.executable, str(SCRIPT), "--root", str(root), "--build",
                                          str(root / "build")], capture_output=True, text=True)
                    if expected is None:
                        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                    else:
                        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                        self.assertIn(expected, run.stdout)
                    self.assertNotIn(str(root.resolve()), run.stdout)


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
