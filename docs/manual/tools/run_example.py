#!/usr/bin/env python3
"""Runs one example of the manual through ConsoleVelloc and compares its output.

An example is a set of fenced code blocks, each preceded by a marker line
(an HTML comment, invisible in the HTML pages):

    <!-- example: NAME -->              the program (saved as NAME.vel)
    <!-- example: NAME program F.vel --> the program, saved as F.vel
    <!-- example: NAME file F -->       a file written beside the program
    <!-- example: NAME input -->        standard input
    <!-- example: NAME output -->       the expected standard output
    <!-- example: NAME stderr -->       the expected standard error (else none)

and, without a block:

    <!-- example: NAME options -co -->  the options (default -c)
    <!-- example: NAME args a b -->     more arguments after the options
    <!-- example: NAME env K=V -->      an environment variable for the run
                                        ("{dir}" in V stands for the folder
                                        the example runs in)
    <!-- example: NAME exit 1 -->       the expected exit code (default 0)

The manual is UTF-8 and the system works in Shift-JIS: the program, the
files and the input are converted to code page 932, the program and the files
with CR LF line breaks; the output is converted back and its CR LF line
breaks compared as line breaks. Everything else is compared byte for byte.

With --check the markers of all pages are checked instead (every example has
a program and an output, no role is given twice) and the names are listed.
With --compile-all every other code block whose language is "velloc" must
compile without a diagnostic (blocks for the windowed runtime are marked
"velloc-windowed" and skipped), so that no fragment of the manual drifts
from the language either.
"""
import argparse
import difflib
import os
import re
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^<!-- example: ([A-Za-z0-9_-]+)(?: ([a-z]+)(?: (.*?))?)? -->\s*$")
FENCE = re.compile(r"^(```+|~~~+)")
BLOCK_ROLES = {"program", "file", "input", "output", "stderr"}
LINE_ROLES = {"options", "args", "env", "exit"}


class ManualError(Exception):
    pass


def read_blocks(path, lines):
    """Yields (name, role, value, block text or None, line number)."""
    i = 0
    while i < len(lines):
        m = MARKER.match(lines[i])
        if not m:
            i += 1
            continue
        name, role, value = m.group(1), m.group(2) or "program", m.group(3) or ""
        where = "%s:%d" % (path, i + 1)
        if role not in BLOCK_ROLES and role not in LINE_ROLES:
            raise ManualError("%s: unknown example role %s" % (where, role))
        if role in LINE_ROLES:
            yield name, role, value, None, where
            i += 1
            continue
        j = i + 1
        while j < len(lines) and not lines[j].strip():
            j += 1
        fence = FENCE.match(lines[j]) if j < len(lines) else None
        if not fence:
            raise ManualError("%s: the marker is not followed by a code block" % where)
        k = j + 1
        while k < len(lines) and not lines[k].startswith(fence.group(1)):
            k += 1
        if k == len(lines):
            raise ManualError("%s: the code block does not end" % where)
        text = "".join(line + "\n" for line in lines[j + 1:k])
        yield name, role, value, text, where
        i = k + 1


def collect(manual):
    examples = {}
    for folder, dirs, files in os.walk(manual):
        dirs[:] = sorted(d for d in dirs if d != "tools")
        for file in sorted(files):
            if not file.endswith(".md"):
                continue
            path = os.path.join(folder, file)
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
            for name, role, value, text, where in read_blocks(os.path.relpath(path, manual), lines):
                ex = examples.setdefault(name, {"files": [], "env": {}, "where": where})
                if role == "file":
                    ex["files"].append((value, text))
                elif role == "env":
                    key, _, val = value.partition("=")
                    ex["env"][key] = val
                elif role in ex:
                    raise ManualError("%s: example %s has a second %s" % (where, name, role))
                else:
                    ex[role] = text if text is not None else value
                    if role == "program":
                        ex["program_name"] = value or name + ".vel"
    for name, ex in examples.items():
        for needed in ("program", "output"):
            if needed not in ex:
                raise ManualError("%s: example %s has no %s block" % (ex["where"], name, needed))
    return examples


def fragments(manual):
    """Yields (where, text) of every velloc block that is not part of an example."""
    for folder, dirs, files in os.walk(manual):
        dirs[:] = sorted(d for d in dirs if d != "tools")
        for file in sorted(files):
            if not file.endswith(".md") or file == "README.md":
                continue
            path = os.path.join(folder, file)
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
            marked = False
            i = 0
            while i < len(lines):
                line = lines[i]
                if MARKER.match(line):
                    marked = True
                elif line.startswith("```"):
                    j = i + 1
                    while j < len(lines) and not lines[j].startswith("```"):
                        j += 1
                    if line.strip() == "```velloc" and not marked:
                        where = "%s:%d" % (os.path.relpath(path, manual), i + 1)
                        yield where, "".join(l + "\n" for l in lines[i + 1:j])
                    marked = False
                    i = j
                elif line.strip():
                    marked = False
                i += 1


def compile_all(runtime, manual):
    faults = []
    with tempfile.TemporaryDirectory(prefix="velloc-manual-") as folder:
        for where, text in fragments(manual):
            path = os.path.join(folder, "fragment.vel")
            with open(path, "wb") as f:
                f.write(to_system(text, crlf=True))
            done = subprocess.run([os.path.abspath(runtime), path, "-cs"], cwd=folder,
                                  capture_output=True, timeout=60)
            if done.returncode != 0 or done.stdout or done.stderr:
                faults.append("%s: the fragment does not compile:\n%s" % (where, from_system(done.stdout, "output")))
    return faults


def to_system(text, crlf):
    if crlf:
        text = text.replace("\n", "\r\n")
    return text.encode("cp932")


def from_system(data, what):
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError as e:
        raise ManualError("the %s is not Shift-JIS: %s" % (what, e))
    return text.replace("\r\n", "\n")


def run(runtime, ex, name):
    with tempfile.TemporaryDirectory(prefix="velloc-manual-") as folder:
        for file, text in ex["files"] + [(ex["program_name"], ex["program"])]:
            path = os.path.join(folder, file)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(to_system(text, crlf=True))
        command = [os.path.abspath(runtime), ex["program_name"], ex.get("options", "-c")] + ex.get("args", "").split()
        env = {k: v for k, v in os.environ.items() if not k.startswith("VELLOC_")}
        env.update({k: v.replace("{dir}", folder) for k, v in ex["env"].items()})
        stdin = to_system(ex.get("input", ""), crlf=False)
        done = subprocess.run(command, cwd=folder, input=stdin, capture_output=True, env=env, timeout=60)
    faults = []
    expected_exit = int(ex.get("exit", "0"))
    if done.returncode != expected_exit:
        faults.append("exit code %d, expected %d" % (done.returncode, expected_exit))
    for what, data, expected in (("output", done.stdout, ex["output"]),
                                 ("standard error", done.stderr, ex.get("stderr", ""))):
        actual = from_system(data, what)
        if actual != expected:
            diff = difflib.unified_diff(expected.splitlines(True), actual.splitlines(True),
                                        "manual", "ConsoleVelloc")
            faults.append("the %s differs:\n%s" % (what, "".join(diff)))
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--manual", required=True)
    parser.add_argument("--runtime")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--compile-all", action="store_true")
    parser.add_argument("name", nargs="?")
    args = parser.parse_args()
    try:
        examples = collect(args.manual)
        if args.check:
            print("\n".join(sorted(examples)))
            return 0
        if args.compile_all:
            faults = compile_all(args.runtime, args.manual)
            for fault in faults:
                print(fault, file=sys.stderr)
            return 1 if faults else 0
        if args.name not in examples:
            raise ManualError("no example named %s" % args.name)
        faults = run(args.runtime, examples[args.name], args.name)
    except ManualError as e:
        print(e, file=sys.stderr)
        return 1
    for fault in faults:
        print("%s (%s): %s" % (args.name, examples[args.name]["where"], fault), file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
