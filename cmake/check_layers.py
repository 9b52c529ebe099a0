#!/usr/bin/env python3
"""Fails when a file of a layer includes a header of a layer it does not link.

Usage: check_layers.py SOURCE_DIR CONFIG

CONFIG (written by cmake/Layers.cmake) names the layer, the layers it may include
(itself and every layer it links, directly or not), each layer's folder, and the layer's
files. An include of a header under src/ belongs to the layer with the longest folder
that contains it. The errors use the compiler's "file:line: error:" form.
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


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


def owner_of(header, dirs):
    path = "src/" + header
    best = None
    for name, folder in dirs.items():
        if path.startswith(folder + "/") and (best is None or len(folder) > len(dirs[best])):
            best = name
    return best


def main():
    source_dir, config = Path(sys.argv[1]), sys.argv[2]
    layer, allowed, dirs, files = read_config(config)
    problems = []
    for file in files:
        path = Path(file)
        try:
            lines = path.read_text(errors="replace").splitlines()
        except OSError:
            continue  # removed since the last configure; the build reconfigures
        for number, text in enumerate(lines, 1):
            match = INCLUDE.match(text)
            if not match:
                continue
            owner = owner_of(match.group(1), dirs)
            if owner is None or owner in allowed:
                continue
            shown = path.relative_to(source_dir) if path.is_relative_to(source_dir) else path
            problems.append(
                f'{shown}:{number}: error: layer "{layer}" includes "{match.group(1)}" of '
                f'layer "{owner}", which it does not link; let the lower layer own an '
                f"interface that the higher one implements (docs/architecture.md)")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
