#!/usr/bin/env python3
"""Checks the manual's generator on small made-up manuals: links between
pages are rewritten to the HTML pages and get the reading order's bar, and a
page no link reaches, a link to a missing page and a link to a missing anchor
each fail the build with a line naming the fault."""
import os
import subprocess
import sys
import tempfile

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "build_manual.py")


def build(pages):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "src")
        for name, text in pages.items():
            path = os.path.join(source, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        output = os.path.join(folder, "out")
        done = subprocess.run([sys.executable, GENERATOR, "--source", source, "--output", output],
                              capture_output=True, text=True)
        html = {}
        for base, _, files in os.walk(output):
            for file in files:
                if file.endswith(".html"):
                    with open(os.path.join(base, file), encoding="utf-8") as f:
                        html[os.path.relpath(os.path.join(base, file), output)] = f.read()
        return done.returncode, done.stderr, html


def main():
    faults = []
    good = {
        "index.md": "# Contents\n\n[First](a.md) and [the part](sub/b.md#part).\n",
        "a.md": "# First\n\nBack to [the contents](index.md).\n",
        "sub/b.md": "# Second\n\n## Part\n\nSee [first](../a.md).\n",
        "README.md": "# Not a page\n",
    }
    code, err, html = build(good)
    if code != 0:
        faults.append("a good manual failed: " + err)
    else:
        if sorted(html) != ["a.html", "index.html", os.path.join("sub", "b.html")]:
            faults.append("pages made: %s" % sorted(html))
        if 'href="sub/b.html#part"' not in html["index.html"]:
            faults.append("the link to sub/b.md#part was not rewritten")
        if '<a href="../a.html">&larr; First</a>' not in html[os.path.join("sub", "b.html")]:
            faults.append("the second page's bar does not lead back to the first")
        if '<a href="sub/b.html">Second &rarr;</a>' not in html["a.html"]:
            faults.append("the first page's bar does not lead on to the second")
    for name, pages, expected in [
        ("an unreachable page", dict(good, **{"c.md": "# Lost\n"}), "c.md: not reached from the contents"),
        ("a missing page", dict(good, **{"a.md": "# First\n\n[x](gone.md)\n"}), "a.md: link to a missing page gone.html"),
        ("a missing anchor", dict(good, **{"a.md": "# First\n\n[x](sub/b.md#nothing)\n"}),
         "a.md: link to a missing anchor sub/b.html#nothing"),
    ]:
        code, err, html = build(pages)
        if code == 0 or expected not in err:
            faults.append("%s: exit code %d, message %r" % (name, code, err))
        if html:
            faults.append("%s: pages were written although the build failed" % name)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
