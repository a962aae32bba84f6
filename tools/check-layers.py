#!/usr/bin/env python3
"""Checks the house drawn from the includes: every library's sources include
only headers of their own library or of a library it links (directly or
further down), and the libraries link each other without a cycle.

Libraries and their files come from the add_library and target_sources
lists of src/*/CMakeLists.txt; a header belongs to the library of the source
file with the same stem (or, header-only, to the library of its folder's
other files). Prints every arrow that runs up and exits 1 if there is one."""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SRC = os.path.join(ROOT, "src")

owner = {}  # path relative to src without extension -> library
links = {}  # library -> set of zarvo libraries it links


def words(text):
    return [w for w in re.split(r"\s+", text) if w]


for folder, _, names in os.walk(SRC):
    if "CMakeLists.txt" not in names:
        continue
    text = re.sub(r"#[^\n]*", "", open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8").read())
    rel = os.path.relpath(folder, SRC)
    for kind, lib, body in re.findall(r"(add_library|target_sources)\(\s*(\w+)\s+([^)]*)\)", text):
        links.setdefault(lib, set())
        for w in words(body):
            if w.endswith((".cpp", ".c")):
                owner[os.path.normpath(os.path.join(rel, os.path.splitext(w)[0]))] = lib
    for lib, body in re.findall(r"target_link_libraries\(\s*(\w+)\s+([^)]*)\)", text):
        if lib in links:
            links[lib].update(w for w in words(body) if w.startswith("zarvo_"))

# Header-only files take the library most files of their folder belong to.
by_folder = {}
for stem, lib in owner.items():
    by_folder.setdefault(os.path.dirname(stem), []).append(lib)


def library_of(stem):
    if stem in owner:
        return owner[stem]
    libs = by_folder.get(os.path.dirname(stem))
    return max(set(libs), key=libs.count) if libs else None


def below(lib, seen=None):
    seen = set() if seen is None else seen
    for dep in links.get(lib, ()):
        if dep not in seen:
            seen.add(dep)
            below(dep, seen)
    return seen


faults = []
for lib in links:
    if lib in below(lib):
        faults.append(f"library cycle through {lib}")
for folder, _, names in os.walk(SRC):
    for name in names:
        if not name.endswith((".cpp", ".h", ".c")):
            continue
        path = os.path.join(folder, name)
        stem = os.path.splitext(os.path.relpath(path, SRC))[0]
        lib = library_of(stem)
        if lib is None:
            continue
        reach = below(lib) | {lib}
        for inc in re.findall(r'^\s*#\s*include\s+"([^"]+)"', open(path, encoding="utf-8").read(), re.M):
            target = library_of(os.path.splitext(os.path.normpath(inc))[0])
            if target is not None and target not in reach:
                faults.append(f"{os.path.relpath(path, ROOT)} ({lib}) includes {inc} ({target})")
for fault in sorted(set(faults)):
    print(fault)
sys.exit(1 if faults else 0)
