#!/usr/bin/env python3
"""Fails when a folder of the program includes a header from, or links, a folder above it.

The layers, lowest first: tqhsx, core, widgets, then datasources and screenpop side by side (neither
reaches the other), wizard, app. An include is resolved as the compiler resolves it: beside the file
first, then in each folder's own root (every library makes its folder a public include directory).
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
RANK = {"tqhsx": 0, "core": 1, "widgets": 2, "datasources": 3, "screenpop": 3, "wizard": 4, "app": 5}
# The library names the folders' CMake files define, by folder.
LIBRARIES = {"tqhsx": "tqhsx", "core": "core", "widgets": "widgets", "datasources": "datasources",
             "authbrowser": "datasources", "screenpop": "screenpop", "wizard": "wizard", "app": "app"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
LINK = re.compile(r"target_link_libraries\s*\(\s*(\S+)([^)]*)\)", re.S)


def allowed(source, target):
    """A folder reaches itself and the folders strictly below it."""
    return source == target or RANK[target] < RANK[source]


def resolve(header, beside):
    """The folder whose file the include names, or None for a header from outside the program."""
    candidates = [beside / header] + [ROOT / folder / header for folder in RANK]
    for path in candidates:
        if path.is_file():
            return path.resolve().relative_to(ROOT).parts[0]
    return None


def check_includes(problems):
    for folder in RANK:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            for header in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
                target = resolve(header, path.parent)
                # A header found both here and above resolves to the first match, as the compiler's does.
                if target in RANK and not allowed(folder, target):
                    problems.append(f"{path.relative_to(ROOT)} includes \"{header}\" from {target}/")


def check_links(problems):
    for folder in RANK:
        for cmake in sorted((ROOT / folder).rglob("CMakeLists.txt")):
            for target, rest in LINK.findall(cmake.read_text(encoding="utf-8")):
                for word in rest.split():
                    linked = LIBRARIES.get(word)
                    if linked in RANK and not allowed(folder, linked):
                        problems.append(f"{cmake.relative_to(ROOT)}: {target} links {word} from {linked}/")


def main():
    problems = []
    check_includes(problems)
    check_links(problems)
    for line in problems:
        print(f"layers: {line}")
    if problems:
        print(f"layers: {len(problems)} reference(s) against the layers")
        return 1
    print("layers: no folder reaches a folder above it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
