#!/usr/bin/env python3
"""Script-test runner: runs every program under a folder through ConsoleVelloc
and compares what it writes with the expected files beside it.

For a program X.cvl or X.vel:
  X.args  optional: one line of extra arguments, whitespace-separated ("-c")
  X.in    optional: standard input (empty when absent)
  X.out   expected standard output, byte for byte
  X.outre instead of X.out, only where the wording of a line is left to the
          runtime (the one-line report of a failure that no rule covers): a
          Python regular expression that the whole standard output must match
  X.err   expected standard error, byte for byte; without it the program
          must write nothing to standard error
  X.code  optional: expected exit code (0 when absent)
  X.env   optional: lines NAME=VALUE set in the runtime's environment after
          the defaults below; "NAME=" with nothing after it removes NAME

The runtime runs with the program's folder as current directory, with
VELLOC_DEBUG=errors (so that each run-time error's message goes to standard
error) and a time limit of 10 seconds. Expected files are written by hand;
this runner never writes them.

With --plain every program also runs with the debug word "plain" (added to the
words it has, or alone where X.env removes VELLOC_DEBUG), which switches off
the interpreter's shortcuts and caches: the same expected files must hold.
"""

import argparse
import concurrent.futures
import fnmatch
import os
import re
import subprocess
import sys

TIME_LIMIT = 10.0
PLAIN = False
CONTEXT_BEFORE = 12
CONTEXT_AFTER = 24


def show_bytes(data):
    """Printable form of a byte string: ASCII as is, the rest escaped in hex."""
    out = []
    for b in data:
        if b == 0x0D:
            out.append("\\r")
        elif b == 0x0A:
            out.append("\\n")
        elif b == 0x09:
            out.append("\\t")
        elif b == 0x5C:
            out.append("\\\\")
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append("\\x%02x" % b)
    return "".join(out)


def describe_difference(name, expected, actual):
    """One short text telling where two byte strings first differ."""
    limit = min(len(expected), len(actual))
    at = 0
    while at < limit and expected[at] == actual[at]:
        at += 1
    start = max(0, at - CONTEXT_BEFORE)
    prefix = "..." if start > 0 else ""

    def window(data):
        piece = data[start : at + CONTEXT_AFTER]
        more = "..." if at + CONTEXT_AFTER < len(data) else ""
        if at >= len(data):
            return prefix + show_bytes(piece) + "<end>"
        return prefix + show_bytes(piece) + more

    return '%s differs at byte %d (expected %d bytes, got %d): expected "%s" got "%s"' % (
        name,
        at,
        len(expected),
        len(actual),
        window(expected),
        window(actual),
    )


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def find_programs(folder):
    programs = []
    for root, dirs, files in os.walk(folder):
        # Programs under a folder named "windowed" are for the windowed
        # runtime Velloc, which has its own tests.
        dirs[:] = sorted(d for d in dirs if d != "windowed")
        for name in sorted(files):
            if name.endswith(".cvl") or name.endswith(".vel"):
                programs.append(os.path.join(root, name))
    return programs


def selected(relative, filters):
    if not filters:
        return True
    for pattern in filters:
        if any(ch in pattern for ch in "*?["):
            if fnmatch.fnmatch(relative, pattern) or fnmatch.fnmatch(relative, "*" + pattern + "*"):
                return True
        elif pattern in relative:
            return True
    return False


def run_one(runtime, program):
    """Runs one program; returns a list of failure texts (empty when it passed)."""
    folder = os.path.dirname(program)
    base = os.path.splitext(program)[0]
    failures = []

    out_path = base + ".out"
    outre_path = base + ".outre"
    if not os.path.exists(out_path) and not os.path.exists(outre_path):
        return ["no expected output file " + os.path.basename(out_path)]

    arguments = [runtime, os.path.basename(program)]
    if os.path.exists(base + ".args"):
        arguments += read_bytes(base + ".args").decode("ascii").split()
    stdin_data = read_bytes(base + ".in") if os.path.exists(base + ".in") else b""
    expected_code = 0
    if os.path.exists(base + ".code"):
        expected_code = int(read_bytes(base + ".code").decode("ascii").strip())

    environment = dict(os.environ)
    environment["VELLOC_DEBUG"] = "errors"
    environment.pop("VELLOC_ENCODING", None)
    if os.path.exists(base + ".env"):
        for line in read_bytes(base + ".env").decode("utf-8").splitlines():
            if not line.strip():
                continue
            name, _, value = line.partition("=")
            if value:
                environment[name] = value
            else:
                environment.pop(name, None)
    if PLAIN:
        words = [w for w in environment.get("VELLOC_DEBUG", "").split(",") if w]
        if "plain" not in words:
            words.append("plain")
        environment["VELLOC_DEBUG"] = ",".join(words)
    try:
        done = subprocess.run(
            arguments,
            cwd=folder,
            input=stdin_data,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            env=environment,
            timeout=TIME_LIMIT,
        )
    except subprocess.TimeoutExpired:
        return ["did not end within %g s" % TIME_LIMIT]
    except OSError as error:
        return ["could not start the runtime: %s" % error]

    if done.returncode < 0:
        failures.append("killed by signal %d" % -done.returncode)
    elif done.returncode != expected_code:
        failures.append("exit code %d, expected %d" % (done.returncode, expected_code))

    if os.path.exists(out_path):
        expected_out = read_bytes(out_path)
        if done.stdout != expected_out:
            failures.append(describe_difference("stdout", expected_out, done.stdout))
    else:
        pattern = read_bytes(outre_path).decode("latin-1").rstrip("\r\n")
        if re.fullmatch(pattern, done.stdout.decode("latin-1"), re.DOTALL) is None:
            failures.append('stdout "%s" does not match /%s/' % (show_bytes(done.stdout), pattern))

    expected_err = read_bytes(base + ".err") if os.path.exists(base + ".err") else b""
    if done.stderr != expected_err:
        failures.append(describe_difference("stderr", expected_err, done.stderr))
    return failures


EXPECTATION_SUFFIXES = (".out", ".outre", ".err", ".code", ".in", ".args", ".env")


def find_orphans(folder):
    """Expected files with no program beside them: a renamed or deleted
    program would otherwise leave its expectations checking nothing."""
    orphans = []
    for root, dirs, files in os.walk(folder):
        # Programs under a folder named "windowed" are for the windowed
        # runtime Velloc, which has its own tests.
        dirs[:] = sorted(d for d in dirs if d != "windowed")
        names = set(files)
        for name in sorted(files):
            base, suffix = os.path.splitext(name)
            if suffix in EXPECTATION_SUFFIXES and base + ".vel" not in names and base + ".cvl" not in names:
                orphans.append(os.path.join(root, name))
    return orphans


def main():
    global TIME_LIMIT, PLAIN
    parser = argparse.ArgumentParser(description="Run the script tests through ConsoleVelloc.")
    parser.add_argument("--runtime", required=True, help="path of the ConsoleVelloc program")
    parser.add_argument(
        "--filter",
        action="append",
        default=[],
        help="run only programs whose path below the folder contains this text "
        "(or matches this pattern); may be given several times",
    )
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="programs run at once")
    parser.add_argument(
        "--time-limit",
        type=float,
        default=TIME_LIMIT,
        help="seconds a program may run (default %g; sanitizer builds run several times slower)" % TIME_LIMIT,
    )
    parser.add_argument(
        "--plain",
        action="store_true",
        help="run every program with VELLOC_DEBUG=plain added (no shortcut or cache of the interpreter)",
    )
    parser.add_argument("folder", help="folder searched recursively for .cvl and .vel programs")
    options = parser.parse_args()
    TIME_LIMIT = options.time_limit
    PLAIN = options.plain

    runtime = os.path.abspath(options.runtime)
    folder = os.path.abspath(options.folder)
    if not os.path.isfile(runtime):
        print("runtime not found: " + runtime)
        return 1
    programs = [p for p in find_programs(folder) if selected(os.path.relpath(p, folder), options.filter)]
    if not programs:
        print("no programs selected under " + folder)
        print("0 passed, 0 failed")
        return 1

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        results = list(pool.map(lambda p: run_one(runtime, p), programs))

    passed = failed = 0
    for program, failures in zip(programs, results):
        if failures:
            failed += 1
            print("FAIL %s: %s" % (os.path.relpath(program, folder), "; ".join(failures)))
        else:
            passed += 1
    for orphan in find_orphans(folder):
        if selected(os.path.relpath(orphan, folder), options.filter):
            failed += 1
            print("FAIL %s: expected file with no program beside it" % os.path.relpath(orphan, folder))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
