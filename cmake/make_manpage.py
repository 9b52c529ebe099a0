#!/usr/bin/env python3
"""Writes the game's man page from its own --help text, so the page lists every option,
control and setting the game knows.

    make_manpage.py ORBITUNE_EXE VERSION OUT.6
"""
import re
import subprocess
import sys


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return re.sub(r"^([.'])", r"\\&\1", text)


def entries(lines):
    """(term, description) pairs: a term at two spaces, its text after a gap of two or more
    spaces or on the lines below, indented further."""
    term, words = None, []
    for line in lines:
        if not line.strip():
            continue
        if re.match(r"^  \S", line):
            if term is not None:
                yield term, " ".join(words)
            parts = re.split(r"\s{2,}", line.strip(), maxsplit=1)
            term, words = parts[0], parts[1:]
        elif term is not None:
            words.append(line.strip())
    if term is not None:
        yield term, " ".join(words)


def main():
    exe, version, out = sys.argv[1:4]
    help_text = subprocess.run([exe, "--help"], check=True, capture_output=True,
                               text=True).stdout
    lines = help_text.splitlines()
    page = [
        '.TH ORBITUNE 6 "" "Orbitune %s" "Games"' % version,
        ".SH NAME",
        "orbitune \\- a casual rhythm game",
        ".SH SYNOPSIS",
        ".B orbitune",
        "[\\fIoptions\\fR]",
        ".SH DESCRIPTION",
    ]
    sections, current, intro = [], None, []
    for line in lines[1:]:
        heading = re.match(r"^(\S[^:]*):\s*$", line) or re.match(r"^(Settings) \(.*\):$", line)
        if heading:
            current = (line.rstrip(":") if heading.group(1) == "Settings" else heading.group(1), [])
            sections.append(current)
        elif current is None:
            if line.strip():
                intro.append(line.strip())
        else:
            current[1].append(line)
    page.append(roff(" ".join(intro)))
    for name, body in sections:
        title = "CONTROLS" if name == "Controls" else (
            "SETTINGS" if name.startswith("Settings") else "OPTIONS")
        if title == "OPTIONS" and page[-1] != ".SH OPTIONS" and not any(
                p == ".SH OPTIONS" for p in page):
            page.append(".SH OPTIONS")
        if title != "OPTIONS":
            page.append(".SH " + title)
        if title == "SETTINGS":
            page.append(roff(name[len("Settings "):].strip("()") + "."))
        elif title == "OPTIONS":
            page.append(".SS " + roff(name))
        for term, description in entries(body):
            page += [".TP", "\\fB" + roff(term) + "\\fR", roff(description)]
    page += [
        ".SH FILES",
        ".TP",
        "\\fI$XDG_DATA_HOME/orbitune/\\fR (usually \\fI~/.local/share/orbitune/\\fR)",
        "the player's store, songs, levels and the log file orbitune.log",
        ".TP",
        "\\fI/usr/share/orbitune/assets/\\fR",
        "the bundled songs, levels, pictures and settings (found from the executable's "
        "folder as \\fI../share/orbitune/assets\\fR)",
    ]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
