#!/usr/bin/env python3
"""The layer check on small trees: a bad include of each form fails the check with the
message that says how to mend it; a tree of good includes passes.

Usage: check_layers_test.py CHECKER
"""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = None
MEND_LINK = ("which it does not link; let the lower layer own an interface that the higher "
             "one implements (docs/architecture.md)")
MEND_INTERNAL = "only the layer's own files may; include one of its public headers"

# Two layers: "low" below "high", which has a header internal to it.
HEADERS = {
    "src/low/Low.h": "#pragma once\n",
    "src/high/High.h": "#pragma once\n",
    "src/high/internal/Detail.h": "#pragma once\n",
}


class Tree:
    """A source tree with HEADERS and `files`, checked as the layer `layer`."""

    def __init__(self, root, layer, allowed, files):
        self.root = Path(root)
        for path, text in {**HEADERS, **files}.items():
            (self.root / path).parent.mkdir(parents=True, exist_ok=True)
            (self.root / path).write_text(text)
        config = self.root / f"{layer}.txt"
        listed = "\n".join(str(self.root / path) for path in files)
        config.write_text(f"layer={layer}\nallowed={','.join(allowed)}\n"
                          f"low=src/low\nhigh=src/high\n[files]\n{listed}\n")
        self.config = config

    def check(self):
        return subprocess.run([sys.executable, CHECKER, str(self.root), str(self.config)],
                              capture_output=True, text=True)


class LayerCheckTest(unittest.TestCase):
    def check(self, layer, allowed, files):
        with tempfile.TemporaryDirectory() as root:
            return Tree(root, layer, allowed, files).check()

    def test_a_bad_include_of_each_form_fails_with_the_mending_message(self):
        cases = [
            ("quoted from src/", '#include "high/High.h"', '"high/High.h"'),
            ("angle", "#include <high/High.h>", "<high/High.h>"),
            ("relative", '#include "../high/High.h"', '"../high/High.h" (src/high/High.h)'),
            ("relative, angle", "#include <../high/High.h>",
             "<../high/High.h> (src/high/High.h)"),
            ("spaced", '#  include  "high/High.h"', '"high/High.h"'),
        ]
        for name, line, shown in cases:
            with self.subTest(name):
                result = self.check("low", ["low"], {
                    "src/low/Bad.cpp": f'#include "low/Low.h"\n{line}\n'})
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(
                    result.stderr.strip(),
                    f'src/low/Bad.cpp:2: error: layer "low" includes {shown} of layer "high", '
                    f"{MEND_LINK}")

    def test_an_internal_header_of_another_layer_fails_in_every_form(self):
        for line in ['#include "high/internal/Detail.h"', "#include <high/internal/Detail.h>",
                     '#include "../high/internal/Detail.h"']:
            with self.subTest(line):
                result = self.check("top", ["top", "high", "low"], {
                    "src/top/Top.cpp": f"{line}\n"})
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn('src/top/Top.cpp:1: error: layer "top" includes ', result.stderr)
                self.assertIn(f'internal to layer "high"; {MEND_INTERNAL}', result.stderr)

    def test_good_includes_pass(self):
        result = self.check("high", ["high", "low"], {
            "src/high/Good.cpp": "\n".join([
                '#include "high/High.h"',
                '#include "High.h"',                  # beside the file
                '#include "internal/Detail.h"',       # its own layer's internal header
                "#include <high/internal/Detail.h>",
                '#include "../low/Low.h"',            # a layer it links
                "#include <low/Low.h>",
                "#include <vector>",                  # not in the tree
                '#include "nowhere/Missing.h"',       # the compiler's to report
                '// #include "ui/Commented.h" is not an include',
            ]) + "\n",
        })
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_every_bad_include_of_a_file_is_named(self):
        result = self.check("low", ["low"], {
            "src/low/Bad.cpp": '#include "high/High.h"\n#include <high/High.h>\n',
            "src/low/Worse.h": '#include "../high/High.h"\n'})
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.strip().splitlines()), 3, result.stderr)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main(verbosity=2)
