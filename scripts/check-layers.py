#!/usr/bin/env python3
"""Fails when a folder of the program reaches a folder it may not: by an include, a link, an added
include folder or a source file; and when core reaches a GUI module of Qt.

The layers, lowest first: tqhsx, core, widgets, then datasources and screenpop side by side (neither
reaches the other), wizard, app. The fakes and helpers in tools/ stand beside the program: they may use
tqhsx and core, and no folder of the program reaches them.

An include is resolved as the compiler resolves it: a quoted one beside the file first, then (quoted
or in angle brackets) in each folder's own root (every library makes its folder a public include
directory) and in every include folder a CMake file adds. A link names a library that a CMake file
defines, written out, through a variable or inside a generator expression.

    scripts/check-layers.py [--root DIR]     # DIR: the tree to check; the repository by default
"""
import argparse
import glob
import os
import pathlib
import re
import sys

# What each folder may reach besides itself.
REACHES = {
    "tqhsx": set(),
    "core": {"tqhsx"},
    "widgets": {"tqhsx", "core"},
    "datasources": {"tqhsx", "core", "widgets"},
    "screenpop": {"tqhsx", "core", "widgets"},
    "wizard": {"tqhsx", "core", "widgets", "datasources", "screenpop"},
    "app": {"tqhsx", "core", "widgets", "datasources", "screenpop", "wizard"},
    "tools": {"tqhsx", "core"},
}
FOLDERS = list(REACHES)
# Qt's modules that draw: core links none of them and includes none of their headers.
GUI_MODULES = ("Gui", "Widgets", "OpenGL", "OpenGLWidgets", "PrintSupport", "Svg", "SvgWidgets", "Quick",
               "QuickWidgets", "Qml", "WebEngineCore", "WebEngineWidgets", "WebEngineQuick", "Multimedia",
               "MultimediaWidgets")
GUI_MODULE_FOLDERS = {"Qt" + m for m in GUI_MODULES}
GUI_LINK = re.compile(r"^Qt(?:6|\$\{QT_VERSION_MAJOR\})?::(%s)$" % "|".join(GUI_MODULES))

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
COMMAND = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)", re.S)
VARIABLE = re.compile(r"\$\{([A-Za-z0-9_]+)\}")
GENEX = re.compile(r"\$<[A-Z_]+:([^<>]*)>")
LIBRARY_KINDS = {"STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "UNKNOWN", "IMPORTED", "GLOBAL",
                 "EXCLUDE_FROM_ALL", "ALIAS", "WIN32", "MACOSX_BUNDLE"}
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "SYSTEM", "BEFORE", "AFTER", "LINK_PUBLIC", "LINK_PRIVATE",
            "LINK_INTERFACE_LIBRARIES", "debug", "optimized", "general", "FILE_SET", "TYPE", "BASE_DIRS",
            "FILES", "HEADERS", "CXX_MODULES"}


def top_folder(root, path):
    """The checked folder a path lies in, or None."""
    try:
        parts = pathlib.Path(os.path.normpath(path)).relative_to(root).parts
    except ValueError:
        return None
    return parts[0] if parts and parts[0] in REACHES else None


def allowed(source, target):
    return source == target or target in REACHES[source]


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] if not line.lstrip().startswith("#") else ""
                     for line in text.splitlines())


class Tree:
    def __init__(self, root):
        self.root = root
        self.cmakes = [root / "CMakeLists.txt"] if (root / "CMakeLists.txt").is_file() else []
        for folder in FOLDERS:
            self.cmakes += sorted((root / folder).rglob("CMakeLists.txt"))
            self.cmakes += sorted((root / folder).rglob("*.cmake"))
        self.commands = {cmake: [(name.lower(), args) for name, args in
                                 COMMAND.findall(strip_comments(cmake.read_text(encoding="utf-8",
                                                                                errors="replace")))]
                         for cmake in self.cmakes}
        self.variables = self.collect_variables()
        self.libraries = self.collect_libraries()
        self.include_folders = self.collect_include_folders()
        self.qt_headers = self.find_qt_gui_headers()

    # Variables: every set() and list(APPEND), whichever file or scope, so that a link through one
    # is seen wherever the variable was filled.
    def collect_variables(self):
        variables = {}
        for cmake, commands in self.commands.items():
            for name, args in commands:
                words = args.split()
                if name == "set" and words:
                    variables.setdefault(words[0], []).extend(w for w in words[1:]
                                                              if w not in ("CACHE", "PARENT_SCOPE"))
                elif name == "list" and len(words) >= 2 and words[0] in ("APPEND", "PREPEND", "INSERT"):
                    variables.setdefault(words[1], []).extend(words[2:])
        return variables

    def expand(self, text, cmake, depth=0):
        """The text with ${...} replaced; the directory variables by the file's own folder."""
        here = str(cmake.parent)

        def value(match):
            name = match.group(1)
            if name in ("CMAKE_CURRENT_SOURCE_DIR", "CMAKE_CURRENT_LIST_DIR"):
                return here
            if name in ("CMAKE_SOURCE_DIR", "PROJECT_SOURCE_DIR"):
                return str(self.root)
            if depth < 8 and name in self.variables:
                return self.expand(" ".join(self.variables[name]), cmake, depth + 1)
            return match.group(0)

        return VARIABLE.sub(value, text)

    def words(self, args, cmake):
        """The arguments as words, variables expanded and generator expressions opened up."""
        text = self.expand(args, cmake)
        while GENEX.search(text):
            text = GENEX.sub(lambda m: " " + m.group(1).replace(",", " ").replace(";", " ") + " ", text)
        text = text.replace("$<", " ").replace(">", " ").replace(";", " ").replace('"', " ")
        # What is left of a nested expression: "$<$<CONFIG:Debug>:app>" leaves "Debug :app".
        text = re.sub(r"(?<!:):(?!:)", " ", text)
        return [w for w in text.split() if w]

    def folder_of(self, cmake):
        return top_folder(self.root, cmake)

    def collect_libraries(self):
        libraries = {}
        for cmake, commands in self.commands.items():
            folder = self.folder_of(cmake)
            for name, args in commands:
                words = self.words(args, cmake)
                if name in ("add_library", "add_executable") and words:
                    if "ALIAS" in words and words.index("ALIAS") + 1 < len(words):
                        target = words[words.index("ALIAS") + 1]
                        libraries[words[0]] = libraries.get(target, folder)
                    elif folder:
                        libraries[words[0]] = folder
        return libraries

    def resolve_path(self, word, cmake):
        path = pathlib.Path(word)
        if not path.is_absolute():
            path = cmake.parent / path
        return pathlib.Path(os.path.normpath(path))

    def collect_include_folders(self):
        folders = []
        for cmake, commands in self.commands.items():
            for name, args in commands:
                if name not in ("target_include_directories", "include_directories"):
                    continue
                words = self.words(args, cmake)
                if name == "target_include_directories":
                    words = words[1:]
                for word in words:
                    if word in KEYWORDS:
                        continue
                    folders.append((cmake, self.resolve_path(word, cmake)))
        return folders

    def find_qt_gui_headers(self):
        """The header names Qt's drawing modules install, e.g. QWidget, qwidget.h (QtWidgets/... goes by its folder)."""
        roots = [os.environ["QT_INCLUDE_DIR"]] if os.environ.get("QT_INCLUDE_DIR") else []
        roots += glob.glob("/usr/include/*/qt6") + glob.glob("/usr/include/qt6")
        names = set()
        for root in roots:
            for module in GUI_MODULES:
                folder = pathlib.Path(root) / ("Qt" + module)
                if folder.is_dir():
                    for header in folder.iterdir():
                        names.add(header.name)
        return names

    def is_gui_header(self, header):
        return header in self.qt_headers or header.split("/", 1)[0] in GUI_MODULE_FOLDERS


def check_includes(tree, problems):
    search = [tree.root / folder for folder in FOLDERS] + [path for _, path in tree.include_folders]
    for folder in FOLDERS:
        for path in sorted((tree.root / folder).rglob("*")):
            if path.suffix not in (".h", ".hpp", ".cpp", ".cc", ".c") or not path.is_file():
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            where = path.relative_to(tree.root)
            for kind, header in INCLUDE.findall(text):
                candidates = ([path.parent / header] if kind == '"' else []) + [d / header for d in search]
                target = next((top_folder(tree.root, c.resolve()) or "outside"
                               for c in candidates if c.is_file()), None)
                # A header found both here and above resolves to the first match, as the compiler's does.
                if target in REACHES and not allowed(folder, target):
                    shown = f'"{header}"' if kind == '"' else f"<{header}>"
                    problems.append(f"{where} includes {shown} from {target}/")
                elif target is None and folder == "core" and tree.is_gui_header(header):
                    problems.append(f"{where} includes <{header}>, a header of Qt's GUI")


def check_cmake(tree, problems):
    for cmake, commands in tree.commands.items():
        folder = tree.folder_of(cmake)
        if folder is None:
            continue
        where = cmake.relative_to(tree.root)
        for name, args in commands:
            words = tree.words(args, cmake)
            if name in ("target_link_libraries", "link_libraries"):
                for word in words[1:] if name == "target_link_libraries" else words:
                    linked = tree.libraries.get(word)
                    if linked and not allowed(folder, linked):
                        problems.append(f"{where}: links {word} from {linked}/")
                    elif folder == "core" and GUI_LINK.match(word):
                        problems.append(f"{where}: core links {word}, a GUI module")
            elif name in ("target_include_directories", "include_directories"):
                for word in words[1:] if name == "target_include_directories" else words:
                    target = top_folder(tree.root, tree.resolve_path(word, cmake))
                    if word not in KEYWORDS and target and not allowed(folder, target):
                        problems.append(f"{where}: adds the include folder {word} from {target}/")
            elif name in ("target_sources", "add_library", "add_executable"):
                for word in words[1:]:
                    if word in KEYWORDS or word in LIBRARY_KINDS:
                        continue
                    # A library named among the sources: an alias of it, or its objects built in here.
                    linked = tree.libraries.get(word)
                    target = linked or top_folder(tree.root, tree.resolve_path(word, cmake))
                    if target and not allowed(folder, target):
                        problems.append(f"{where}: builds {word} from {target}/")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent.parent)
    tree = Tree(parser.parse_args().root.resolve())
    problems = []
    check_includes(tree, problems)
    check_cmake(tree, problems)
    for line in problems:
        print(f"layers: {line}")
    if problems:
        print(f"layers: {len(problems)} reference(s) against the layers")
        return 1
    print("layers: no folder reaches a folder it may not")
    return 0


if __name__ == "__main__":
    sys.exit(main())
