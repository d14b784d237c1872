#!/usr/bin/env python3
"""A program's --help or --version: printed to standard output, exit code 0,
and answered before any window exists. The program runs with no display to
connect to and Qt's xcb platform, so making its application object would
abort it."""
import os
import re
import subprocess
import sys


def main():
    program, option, name = sys.argv[1], sys.argv[2], sys.argv[3]
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(QT_QPA_PLATFORM="xcb", VELLOC_ENCODING="utf-8")
    done = subprocess.run([program, option], env=env, capture_output=True, timeout=30)
    out = done.stdout.decode("utf-8", "replace")
    failures = []
    if done.returncode != 0:
        failures.append("exit code %d" % done.returncode)
    if done.stderr:
        failures.append("standard error: %r" % done.stderr)
    if option == "--version":
        if not re.fullmatch(re.escape(name) + r" [0-9]+\.[0-9]+\n", out):
            failures.append("version line %r" % out)
    elif not out.startswith("使い方: " + name + " ") or option not in out:
        failures.append("help text %r" % out)
    for failure in failures:
        print("%s %s: %s" % (name, option, failure))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
