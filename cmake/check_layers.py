#!/usr/bin/env python3
"""Fails when a file includes a header of a layer it does not link.

Usage: check_layers.py SOURCE_DIR CONFIG

CONFIG (written by cmake/Layers.cmake) names the checked unit (a layer, or an executable
over layers), the layers it may include (itself and every layer it links, directly or
not), each layer's folder, and the unit's files.

Every include form is read: "quoted" and <angle> ones, written from src/ ("ui/X.h") or
from the including file's folder ("X.h", "../ui/X.h"). Each is resolved as the compiler
would (a quoted one from the file's folder first, then from src/; an angle one from src/
first) to a file; a file under src/ belongs to the layer with the longest folder that
holds it. A header in an `internal` folder of a layer may be included only by that layer's
own files. The errors use the compiler's "file:line: error:" form.
"""
import os
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
MEND_LINK = ("let the lower layer own an interface that the higher one implements "
             "(docs/architecture.md)")
MEND_INTERNAL = "only the layer's own files may; include one of its public headers"


def read_config(path):
    layer, allowed, dirs, files = None, set(), {}, []
    in_files = False
    for line in Path(path).read_text().splitlines():
        if not line:
            continue
        if in_files:
            files.append(line)
        elif line == "[files]":
            in_files = True
        elif line.startswith("layer="):
            layer = line[len("layer="):]
        elif line.startswith("allowed="):
            allowed = set(filter(None, line[len("allowed="):].split(",")))
        else:
            name, _, folder = line.partition("=")
            dirs[name] = folder.rstrip("/")
    return layer, allowed, dirs, files


def resolve(written, quoted, including, source_dir):
    """The file an include names, as a path relative to SOURCE_DIR, or None when it names
    nothing in the tree (a system or third-party header)."""
    own = including.parent
    src = source_dir / "src"
    bases = [own, src] if quoted else [src, own]
    for base in bases:
        candidate = Path(os.path.normpath(base / written))
        if candidate.is_file() and candidate.is_relative_to(source_dir):
            return candidate.relative_to(source_dir).as_posix()
    return None


def owner_of(path, dirs):
    best = None
    for name, folder in dirs.items():
        if path.startswith(folder + "/") and (best is None or len(folder) > len(dirs[best])):
            best = name
    return best


def is_internal(path, dirs, owner):
    inside = path[len(dirs[owner]) + 1:]
    return "internal" in Path(inside).parts[:-1]


def check_file(path, layer, allowed, dirs, source_dir):
    try:
        lines = path.read_text(errors="replace").splitlines()
    except OSError:
        return []  # removed since the last configure; the build reconfigures
    shown = path.relative_to(source_dir) if path.is_relative_to(source_dir) else path
    problems = []
    for number, text in enumerate(lines, 1):
        match = INCLUDE.match(text)
        if not match:
            continue
        quoted = match.group(1) is not None
        written = match.group(1) if quoted else match.group(2)
        target = resolve(written, quoted, path, source_dir)
        if target is None:
            continue
        owner = owner_of(target, dirs)
        if owner is None:
            continue
        form = f'"{written}"' if quoted else f"<{written}>"
        named = form if written == target.removeprefix("src/") else f"{form} ({target})"
        if owner not in allowed:
            problems.append(
                f'{shown}:{number}: error: layer "{layer}" includes {named} of layer '
                f'"{owner}", which it does not link; {MEND_LINK}')
        elif owner != layer and is_internal(target, dirs, owner):
            problems.append(
                f'{shown}:{number}: error: layer "{layer}" includes {named}, internal to '
                f'layer "{owner}"; {MEND_INTERNAL}')
    return problems


def main():
    source_dir, config = Path(sys.argv[1]).resolve(), sys.argv[2]
    layer, allowed, dirs, files = read_config(config)
    problems = []
    for file in files:
        problems += check_file(Path(file).resolve(), layer, allowed, dirs, source_dir)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
