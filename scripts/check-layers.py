#!/usr/bin/env python3
"""Fails when a folder of the program reaches a folder it may not: by an include, a link, an added
include folder or a source file; and when core or a test program of tests/core reaches a Qt module
outside the list core may use (those that draw nothing and need nothing that draws).

The layers, lowest first: tqhsx, core, widgets, then datasources and screenpop side by side (neither
reaches the other), wizard, app. The fakes and helpers in tools/ stand beside the program: they may use
tqhsx and core, and no folder of the program reaches them.

An include is resolved as the compiler resolves it: a quoted one beside the file first, then (quoted
or in angle brackets) in each folder's own root (every library makes its folder a public include
directory) and in every include folder a CMake file adds; included fragments (.inc) are read as
sources. A link names a library that a CMake file defines, written out, through a variable or inside a
generator expression, in target_link_libraries, link_libraries (in the root file it reaches every
folder) or a target's link property; it counts against the folder of the target it is given to. A
CMake file that includes another CMake file (by path or by module name through CMAKE_MODULE_PATH) runs
its commands as its own, so the included file must lie in a folder it may reach.

A Qt module is known in every form a CMake file links it: Qt6::Gui, Qt::Gui, a private module
(Qt6::GuiPrivate), the module's variable (${Qt6Gui_LIBRARIES}) and the library's plain name (Qt6Gui,
-lQt6Gui, libQt6Gui.so); a header by its module folder (<QtCharts/QChart>) or by the module folder of
the installed Qt that holds it (<QWidget>). A core test program's links are followed through the
libraries it links (a test main that links Widgets).

With --build, the libraries built there are read with nm as well: a library that uses a symbol defined
only by a library of a folder it may not reach (a function declared below and defined above) fails,
whatever its sources include; and every core test program built there may need no Qt library outside
the list (readelf), however it came to.

    scripts/check-layers.py [--root DIR] [--build BUILD]   # DIR: the tree; the repository by default
"""
import argparse
import concurrent.futures
import glob
import os
import pathlib
import re
import subprocess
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
# The Qt modules core and the test programs of tests/core may use: none of them draws, and none needs a
# module that does. Every other module (Gui, Widgets, Charts, a private module) is refused.
CORE_QT_MODULES = ("Core", "Concurrent", "DBus", "Network", "Sql", "Test", "Xml")
# The forms a CMake file links a Qt module by; group 1 is the module.
QT_LINK_FORMS = (
    re.compile(r"^Qt(?:6|\$\{QT_VERSION_MAJOR\})?::(\w+)$"),
    re.compile(r"^\$\{Qt(?:6|\$\{QT_VERSION_MAJOR\})?(\w+?)_LIBRAR(?:Y|IES)\}$"),
    re.compile(r"^(?:-l|(?:.*/)?lib)?Qt6(\w+?)(?:\.so(?:\.[0-9]+)*|\.a)?$"),
)
# The Qt library a built program needs, as readelf names it.
QT_NEEDED = re.compile(r"^libQt6(\w+?)\.so")
CORE_TESTS = ("tests", "core")


def qt_module_of_link(word):
    """The Qt module a linked word names, or None."""
    for form in QT_LINK_FORMS:
        match = form.match(word)
        if match:
            return match.group(1)
    return None


INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
COMMAND = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)", re.S)
VARIABLE = re.compile(r"\$\{([A-Za-z0-9_]+)\}")
GENEX = re.compile(r"\$<[A-Z_]+:([^<>]*)>")
LIBRARY_KINDS = {"STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "UNKNOWN", "IMPORTED", "GLOBAL",
                 "EXCLUDE_FROM_ALL", "ALIAS", "WIN32", "MACOSX_BUNDLE"}
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inc", ".c", ".cc", ".cpp", ".cxx")
# The target properties that carry links (LINK_LIBRARIES, INTERFACE_LINK_LIBRARIES, ..._DIRECT, the
# old LINK_INTERFACE_LIBRARIES).
LINK_PROPERTY = re.compile(r"LINK(?:_INTERFACE)?_LIBRARIES")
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
        # tests/ only for the Qt modules of core's test programs.
        tests = root / CORE_TESTS[0]
        self.test_cmakes = (sorted(tests.rglob("CMakeLists.txt")) + sorted(tests.rglob("*.cmake"))
                            if tests.is_dir() else [])
        self.commands = {cmake: self.read_commands(cmake) for cmake in self.cmakes}
        self.test_commands = {cmake: self.read_commands(cmake) for cmake in self.test_cmakes}
        self.variables = self.collect_variables()
        self.libraries = self.collect_libraries()
        self.include_folders = self.collect_include_folders()
        self.qt_headers = self.find_qt_headers()

    @staticmethod
    def read_commands(cmake):
        return [(name.lower(), args) for name, args in
                COMMAND.findall(strip_comments(cmake.read_text(encoding="utf-8", errors="replace")))]

    # Variables: every set() and list(APPEND), whichever file or scope, so that a link through one
    # is seen wherever the variable was filled.
    def collect_variables(self):
        variables = {}
        for cmake, commands in list(self.commands.items()) + list(self.test_commands.items()):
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

    def find_qt_headers(self):
        """The modules of the installed Qt that hold each header name (QWidget: Widgets)."""
        roots = [os.environ["QT_INCLUDE_DIR"]] if os.environ.get("QT_INCLUDE_DIR") else []
        roots += glob.glob("/usr/include/*/qt6") + glob.glob("/usr/include/qt6")
        modules = {}
        for root in roots:
            for folder in pathlib.Path(root).glob("Qt*"):
                if folder.is_dir():
                    for header in folder.iterdir():
                        modules.setdefault(header.name, set()).add(folder.name[2:])
        return modules

    def qt_module_outside(self, header):
        """The Qt module outside core's list that a header belongs to, or None (a header of a listed
        module, or no header of Qt's)."""
        first = header.split("/", 1)[0]
        if "/" in header and first.startswith("Qt") and len(first) > 2:
            return None if first[2:] in CORE_QT_MODULES else first[2:]
        modules = self.qt_headers.get(header, set())
        if not modules or modules & set(CORE_QT_MODULES):
            return None
        return sorted(modules)[0]


def check_includes(tree, problems):
    search = [tree.root / folder for folder in FOLDERS] + [path for _, path in tree.include_folders]
    for folder in FOLDERS:
        for path in sorted((tree.root / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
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
                elif target is None and folder == "core" and tree.qt_module_outside(header):
                    problems.append(f"{where} includes <{header}>, a header of Qt's "
                                    f"{tree.qt_module_outside(header)}, a module core may not use")


def shown(tree, word):
    """A path as the messages name it: relative to the checked tree when it lies inside."""
    path = pathlib.Path(word)
    if path.is_absolute():
        try:
            return path.relative_to(tree.root).as_posix()
        except ValueError:
            return word
    return word


def link_targets(tree, cmake, name, args, words):
    """(the targets a link command gives links to, the linked words) of one CMake command; None when
    the command links nothing."""
    if name == "target_link_libraries" and words:
        return words[:1], words[1:]
    if name == "link_libraries":
        return [], words
    if name == "set_property" and words[:1] == ["TARGET"] and "PROPERTY" in words:
        at = words.index("PROPERTY")
        if at + 1 < len(words) and LINK_PROPERTY.search(words[at + 1]):
            return [w for w in words[1:at] if w not in ("APPEND", "APPEND_STRING")], words[at + 2:]
    if name == "set_target_properties" and "PROPERTIES" in words:
        # Pairs of key and value, a quoted list being one value.
        arguments = re.findall(r'"[^"]*"|[^\s"]+', args)
        at = arguments.index("PROPERTIES") if "PROPERTIES" in arguments else len(arguments)
        pairs = arguments[at + 1:]
        linked = [word for key, value in zip(pairs[::2], pairs[1::2]) if LINK_PROPERTY.search(key)
                  for word in tree.words(value, cmake)]
        if linked:
            return words[:words.index("PROPERTIES")], linked
    return None


def check_links(tree, cmake, name, args, words, problems):
    found = link_targets(tree, cmake, name, args, words)
    if found is None:
        return
    targets, linked = found
    here = tree.folder_of(cmake)
    where = cmake.relative_to(tree.root)
    # A link counts against the folder of the target it is given to, wherever the command stands; the
    # root file's link_libraries reaches every folder.
    if targets:
        into = sorted({tree.libraries.get(t, here) for t in targets} - {None}, key=FOLDERS.index)
    else:
        into = [here] if here else FOLDERS
    for word in linked:
        if word in KEYWORDS:
            continue
        target = tree.libraries.get(word)
        against = [f for f in into if target and not allowed(f, target)]
        if against:
            suffix = "" if against == [here] else " into " + ", ".join(f + "/" for f in against)
            problems.append(f"{where}: links {word} from {target}/{suffix}")
        elif "core" in into and qt_module_of_link(word) not in (None,) + CORE_QT_MODULES:
            problems.append(f"{where}: core links {word}, a Qt module core may not use")


def included_cmake_file(tree, cmake, word):
    """The file an include() names: a path from the including file's folder, or a module found through
    CMAKE_MODULE_PATH; None for CMake's own modules."""
    if word.endswith(".cmake") or "/" in word:
        return tree.resolve_path(word, cmake)
    for folder in tree.words(" ".join(tree.variables.get("CMAKE_MODULE_PATH", [])), cmake):
        candidate = tree.resolve_path(folder, cmake) / (word + ".cmake")
        if candidate.is_file():
            return candidate
    return None


def check_cmake(tree, problems):
    for cmake, commands in tree.commands.items():
        folder = tree.folder_of(cmake)
        where = cmake.relative_to(tree.root)
        for name, args in commands:
            words = tree.words(args, cmake)
            check_links(tree, cmake, name, args, words, problems)
            if folder is None:
                continue
            if name in ("target_include_directories", "include_directories"):
                for word in words[1:] if name == "target_include_directories" else words:
                    target = top_folder(tree.root, tree.resolve_path(word, cmake))
                    if word not in KEYWORDS and target and not allowed(folder, target):
                        problems.append(f"{where}: adds the include folder "
                                        f"{shown(tree, str(tree.resolve_path(word, cmake)))} from {target}/")
            elif name in ("target_sources", "add_library", "add_executable"):
                for word in words[1:]:
                    if word in KEYWORDS or word in LIBRARY_KINDS:
                        continue
                    # A library named among the sources: an alias of it, or its objects built in here.
                    linked = tree.libraries.get(word)
                    target = linked or top_folder(tree.root, tree.resolve_path(word, cmake))
                    if target and not allowed(folder, target):
                        built = word if linked else shown(tree, str(tree.resolve_path(word, cmake)))
                        problems.append(f"{where}: builds {built} from {target}/")
            elif name == "include" and words:
                included = included_cmake_file(tree, cmake, words[0])
                target = included and top_folder(tree.root, included)
                if target and not allowed(folder, target):
                    problems.append(f"{where}: includes the CMake file {shown(tree, str(included))} "
                                    f"from {target}/")


def core_test_programs(tree):
    """The programs tests/core defines: name -> the CMake file that defines it."""
    folder = tree.root.joinpath(*CORE_TESTS)
    programs = {}
    for cmake, commands in tree.test_commands.items():
        if folder not in cmake.parents:
            continue
        for name, args in commands:
            words = tree.words(args, cmake)
            if name == "add_executable" and words:
                programs[words[0]] = cmake
            elif name == "vox_add_test" and "NAME" in words and words.index("NAME") + 1 < len(words):
                programs[words[words.index("NAME") + 1]] = cmake
    return programs


def links_by_target(tree):
    """What each target links, from every CMake file of the tree and of tests/: target_link_libraries
    and the LIBS of the tests' own vox_add_test; and what link_libraries gives every target of a file."""
    links, everywhere = {}, {}
    for cmake, commands in list(tree.commands.items()) + list(tree.test_commands.items()):
        for name, args in commands:
            words = tree.words(args, cmake)
            if name == "target_link_libraries" and words:
                links.setdefault(words[0], []).extend(w for w in words[1:] if w not in KEYWORDS)
            elif name == "vox_add_test" and "NAME" in words and words.index("NAME") + 1 < len(words):
                libs, taking = [], False
                for word in words:
                    if word in ("NAME", "SOURCES", "LIBS", "LABELS"):
                        taking = word == "LIBS"
                    elif taking:
                        libs.append(word)
                links.setdefault(words[words.index("NAME") + 1], []).extend(libs)
            elif name == "link_libraries":
                everywhere.setdefault(cmake.parent, []).extend(words)
    return links, everywhere


def check_core_tests(tree, problems):
    """core's tests link no Qt module outside core's list, directly or through what they link, and
    include none of its headers."""
    folder = tree.root.joinpath(*CORE_TESTS)
    if not folder.is_dir():
        return
    for path in sorted(folder.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        where = path.relative_to(tree.root)
        for kind, header in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if kind == '"' and (path.parent / header).is_file():
                continue
            module = tree.qt_module_outside(header)
            if module:
                problems.append(f"{where} includes <{header}>, a header of Qt's {module}, a module core's "
                                f"tests may not use")
    links, everywhere = links_by_target(tree)
    for program, cmake in core_test_programs(tree).items():
        start = list(links.get(program, []))
        for parent, words in everywhere.items():
            if parent == cmake.parent or parent in cmake.parents:
                start += words
        seen, reported = set(), set()
        stack = [(word, ()) for word in start]
        while stack:
            word, through = stack.pop()
            module = qt_module_of_link(word)
            if module is not None:
                if module not in CORE_QT_MODULES and word not in reported:
                    reported.add(word)
                    via = f" through {', '.join(through)}" if through else ""
                    problems.append(f"{cmake.relative_to(tree.root)}: {program} links {word}{via}, a Qt "
                                    f"module core's tests may not use")
            elif word in links and word not in seen:
                seen.add(word)
                stack += [(linked, through + (word,)) for linked in links[word]]


def check_core_test_programs(tree, build, problems):
    """Every core test program built in BUILD needs no Qt library outside core's list."""
    for program in sorted(core_test_programs(tree)):
        path = build / "bin" / program
        if not path.is_file():
            continue
        run = subprocess.run(["readelf", "-d", str(path)], capture_output=True, text=True)
        if run.returncode != 0:
            raise SystemExit(f"layers: readelf cannot read {path}: {run.stderr.strip()}")
        for needed in re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", run.stdout):
            match = QT_NEEDED.match(needed)
            if match and match.group(1) not in CORE_QT_MODULES:
                problems.append(f"{shown(tree, str(path))}: {program} needs {needed}, a Qt module core's "
                                f"tests may not use")


# nm's letters of a symbol that a library defines; U, w and v are references it leaves to others.
DEFINED_KINDS = set("ABCDGRSTVWiu")


def read_symbols(library):
    """(defined, used) mangled names of one built library; the references it resolves itself are not
    among the used ones."""
    run = subprocess.run(["nm", "-g", "-P", library], capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit(f"layers: nm cannot read {library}: {run.stderr.strip()}")
    defined, used = set(), set()
    for line in run.stdout.splitlines():
        fields = line.split()
        if len(fields) < 2 or len(fields[1]) != 1 or line.endswith(":"):
            continue
        if fields[1] in "Uwv":
            used.add(fields[0])
        elif fields[1] in DEFINED_KINDS:
            defined.add(fields[0])
    return defined, used - defined


def demangled(names):
    run = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    lines = run.stdout.splitlines() if run.returncode == 0 else []
    return lines if len(lines) == len(names) else list(names)


def check_symbols(tree, build, problems):
    """Every library built in BUILD whose CMake file the tree holds: each symbol it uses and does not
    define must be defined by a library of a folder it may reach, when any library of ours defines it."""
    # The build puts static libraries into lib/, shared ones and modules into bin/ (the root file).
    files = {}
    for folder in (build / "lib", build / "bin"):
        for path in sorted(folder.glob("*")) if folder.is_dir() else []:
            if path.is_file() and path.suffix in (".a", ".so"):
                files.setdefault(path.stem[3:] if path.stem.startswith("lib") else path.stem, path)
    built = {name: (folder, files[name]) for name, folder in tree.libraries.items()
             if folder and name in files}
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        symbols = dict(zip(built, pool.map(read_symbols, [path for _, path in built.values()])))

    def where(path):
        for base in (tree.root, build):
            try:
                return path.relative_to(base).as_posix()
            except ValueError:
                pass
        return str(path)

    for name, (folder, path) in built.items():
        reachable = set()
        for other, (other_folder, _) in built.items():
            if allowed(folder, other_folder):
                reachable |= symbols[other][0]
        against = {}
        for symbol in sorted(symbols[name][1] - reachable):
            definer = next((other for other in built if symbol in symbols[other][0]), None)
            if definer:
                against.setdefault(definer, []).append(symbol)
        for definer, used in against.items():
            shown_names = demangled(used[:3]) + ([f"{len(used) - 3} more"] if len(used) > 3 else [])
            problems.append(f"{where(path)}: {name} uses {', '.join(shown_names)}, defined in "
                            f"{built[definer][0]}/ by {where(built[definer][1])}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent.parent)
    parser.add_argument("--build", type=pathlib.Path, help="a build of the tree whose libraries to read")
    arguments = parser.parse_args()
    tree = Tree(arguments.root.resolve())
    problems = []
    check_includes(tree, problems)
    check_cmake(tree, problems)
    check_core_tests(tree, problems)
    if arguments.build:
        check_symbols(tree, arguments.build.resolve(), problems)
        check_core_test_programs(tree, arguments.build.resolve(), problems)
    for line in problems:
        print(f"layers: {line}")
    if problems:
        print(f"layers: {len(problems)} reference(s) against the layers")
        return 1
    print("layers: no folder reaches a folder it may not")
    return 0


if __name__ == "__main__":
    sys.exit(main())
