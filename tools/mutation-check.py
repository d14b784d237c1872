#!/usr/bin/env python3
"""Plants faults in a copy of the source tree, one at a time, and tells for
each whether the tests catch it.

The tests are the script tests (as they are and with --plain) and the
equivalence test of the shortcuts against the plain path. The faults are the
kind a fast path gets wrong while every simple program still works: a fault
that no test catches means a hole in the tests, to be closed by a test that
fails with it. Every fault here sits in a shortcut or a cache of the
interpreter, which VELLOC_DEBUG=plain switches off: the script tests in plain
mode must still pass with it, or plain is not the reference it is meant to be.

Steps: the tracked and new files of the tree (no build folder) are copied to
a temporary folder and configured there (Release, with ccache when it is
installed); ConsoleVelloc is built and the tests must pass on the copy as it
is; then, for each fault, its replacements are made (each text must occur
exactly once, or the fault cannot be planted and the check fails), the
runtime is rebuilt, the tests run, and the files are put back.

It takes a few minutes per fault and is not part of CI.

Usage: tools/mutation-check.py [--only NAME] [--keep] [--programs N]
Exit status 0 when every fault is caught, 1 otherwise.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# name, what goes wrong, [(file, text, replacement)]
FAULTS = [
    ("numeric-plan-subscripts",
     "the numeric plan gives two element operands each other's subscript (a[0] - a[1] is a[1] - a[0])",
     [("engine/Evaluator.cpp",
       "const Value& subscript = (*pending)[subscriptsFrom + step.parked];",
       "const Value& subscript = (*pending)[subscriptsFrom + (subscripts - 1 - step.parked)];"),
      ("engine/Evaluator.cpp",
       "v = ReadElement(node->value, ValueSpan(&(*pending)[subscriptsFrom + step.parked], 1),",
       "v = ReadElement(node->value, ValueSpan(&(*pending)[subscriptsFrom + (subscripts - 1 - step.parked)], 1),")]),
    ("append-never-adds",
     "the in-place chain x = x + ... joins numbers as texts (1 + 2 + \"x\" gives \"12x\")",
     [("engine/Handlers.cpp",
       "if (!r.knownNoNumber() && r.number(b) && node->value.number(a)) {",
       "if (false && r.number(b) && node->value.number(a)) {")]),
    ("hex-guard-removed",
     "the in-place chain appends to a \"$\" text that reads as a hexadecimal number (\"$10\" + 1 gives \"$101\")",
     [("engine/Handlers.cpp",
       "    if (node->value.startsWith('$')) return false; // reads as a hexadecimal number\n",
       "")]),
    ("member-cache-ignores-class",
     "a member call line keeps the member it found for an object of another class",
     [("engine/Calls.cpp",
       "bool cached = site && site->found && site->cls == cls &&",
       "bool cached = site && site->found &&")]),
    ("lookup-cache-ignores-serial",
     "a name's cached place survives its frame being reused for another call",
     [("engine/VarList.h",
       "if (cache.list == this && cache.serial == serial && cache.changes == clock->changes)",
       "if (cache.list == this && cache.changes == clock->changes)")]),
    ("numeric-local-as-global",
     "a numeric \"var x = ...\" assigns to a visible outer x instead of making a local one",
     [("engine/Handlers.cpp",
       "bool global = third.tag == Tag::gvr;",
       "bool global = true;")]),
    ("command-cache-never-renewed",
     "a cmd line keeps the command or function it resolved first, whatever is defined later",
     [("engine/Handlers.cpp",
       "if (l.cacheStamp != z.tableStamp_) {",
       "if (l.cacheStamp == 0) {")]),
    ("foreach-one-round-more",
     "the fused start of a foreach round runs one round past the end of the list",
     [("engine/Handlers.cpp",
       "if (!(counter < limit)) {",
       "if (!(counter <= limit)) {")]),
    ("single-word-skips-hex",
     "an expression of one variable, read directly, gives a \"$\" text as it stands instead of its number",
     [("engine/Evaluator.cpp",
       "            out = HexValue(node->value);",
       "            out = node->value;")]),
    ("pair-shape-reads-right-first",
     "the evaluator's \"a b op\" shape hands the parked values and subscripts to the right word first",
     [("engine/Evaluator.cpp",
       "            Value l = resolveWord(items[0].word, parked, subs);\n"
       "            Value r = resolveWord(items[1].word, parked, subs);",
       "            Value r = resolveWord(items[1].word, parked, subs);\n"
       "            Value l = resolveWord(items[0].word, parked, subs);")]),
    ("open-block-keeps-arguments",
     "leaving a block that runs in its frame's place keeps what the block left on the main stack",
     [("engine/Zelmont.h",
       "        f.openBlocks.pop_back();\n        if (!f.mainStack.empty()) f.mainStack.clear();\n",
       "        f.openBlocks.pop_back();\n")]),
    ("open-block-shares-registers",
     "a block that runs in its frame's place sees and changes the loop registers of the level below",
     [("engine/Zelmont.h",
       "f.openBlocks.push_back({level, f.levelIsFresh() ? -1 : hideLevel(f)});",
       "f.openBlocks.push_back({level, -2});"),
      ("engine/Zelmont.h",
       "if (hidden >= 0 || !f.levelIsFresh()) restoreLevel(f, hidden);",
       "if (hidden >= 0) restoreLevel(f, hidden);"),
      ("engine/Zelmont.cpp",
       "    if (hidden < 0) {\n        f.makeLevelFresh();",
       "    if (hidden < 0) {\n        if (hidden == -2) return;\n        f.makeLevelFresh();")]),
    ("block-names-in-frame-below",
     "a name declared in a block that runs in its frame's place is made in that frame and outlives the block",
     [("engine/Zelmont.h",
       "        if (!system_.top->openBlocks.empty()) MakeBlockFrame();",
       "        if (false) MakeBlockFrame();")]),
    ("pair-operands-swapped",
     "the numeric \"a b op\" pair over known whole numbers reads its two words the wrong way round",
     [("engine/Zelmont.h",
       "if (!known(pf.numeric[0], l) || !known(pf.numeric[1], r) ||",
       "if (!known(pf.numeric[0], r) || !known(pf.numeric[1], l) ||")]),
    ("extended-pass-resumes-reversed",
     "where the whole-number pass of a numeric plan stops, the extended pass takes its numbers over in reverse order",
     [("engine/Evaluator.cpp",
       "for (int j = 0; j < top; ++j) SetWhole(stack[j], wholes[j]);",
       "for (int j = 0; j < top; ++j) SetWhole(stack[j], wholes[top - 1 - j]);")]),
    ("parked-plan-unchecked",
     "a call's argument over numbers, read in the fused argument run, is passed on when its plan gave up (\"abc\" + 1 passes 0)",
     [("engine/Handlers.cpp",
       "                if (!z.evalNumeric(*d.postfix, r)) return false;",
       "                z.evalNumeric(*d.postfix, r);")]),
    ("parameters-bound-out-of-order",
     "a call binds its arguments to the parameters in the opposite order (f(1, 2) sees a = 2, b = 1)",
     [("engine/Handlers.cpp",
       "node.value = std::move(argument(k));",
       "node.value = std::move(argument(count - 1 - k));")]),
    ("slot-hint-ignores-name",
     "a name's remembered place in the current list answers without checking the name held there",
     [("engine/VarList.h",
       "if (cache.slot < used_ && entries_[cache.slot].hash == key.hash) {",
       "if (cache.slot < used_) {")]),
    ("jump-after-any-ujp",
     "an assignment takes the ujp line after it in the same step whatever its form (a program ending in an assignment starts again)",
     [("engine/Handlers.cpp",
       "d.jumpsAfter = after.tag == Tag::ujp && after.form == UjpLine && after.integer >= 0;",
       "d.jumpsAfter = after.tag == Tag::ujp && after.integer >= 0;")]),
    ("numeric-comparison-inverted",
     "the numeric plan inverts a comparison of numbers that are not whole",
     [("engine/Evaluator.cpp",
       "return SetTruth(out, v != 0), true;",
       "return SetTruth(out, v == 0), true;")]),
    ("guessed-decade-one-too-low",
     "the 15-digit rounding of a numeric plan takes a guessed decade that leaves only 14 digits (1 / 7 after a result from 1 to 2 gives 0.14285714285714)",
     [("engine/Numbers.h",
       "if (!(t >= 1e14L && t <= 1e15L)) { // also zero, NaN and infinities",
       "if (!(t >= 1e13L && t <= 1e15L)) { // also zero, NaN and infinities")]),
    ("accumulation-operands-swapped",
     "\"x = x op e\" run into x's value takes e as the left operand (s = s - 1 / 3 gives 1 / 3 - s)",
     [("engine/Evaluator.cpp",
       "if (!NumericOperator(pf.numeric.back(), left, right, result)) return false;",
       "if (!NumericOperator(pf.numeric.back(), right, left, result)) return false;")]),
    ("hash-number-keeps-wrong-text",
     "a hash element written with a text that reads as a whole number (\"007\", \"+5\") keeps the number alone, so its text loses the zeros and the sign",
     [("engine/Value.cpp",
       "if (rest == 0) return i == first;",
       "if (rest == 0) return true;")]),
    ("rewritten-key-keeps-place",
     "a hash key written right after its read (h[w] = h[w] + 1) keeps its line's place in the order instead of going to the end",
     [("engine/Value.cpp",
       "        lines[i] = std::move(line);\n        moveToEnd(i);",
       "        lines[i] = std::move(line);\n        if (!recall) moveToEnd(i);")]),
]


def log(text):
    print(text, flush=True)


def run(command, cwd=None, env=None, timeout=3600):
    return subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=timeout)


def copy_tree(root, destination):
    listed = run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=root)
    if listed.returncode != 0:
        sys.exit("git ls-files failed:\n" + listed.stdout.decode(errors="replace"))
    count = 0
    for name in listed.stdout.decode().split("\0"):
        source = os.path.join(root, name)
        if not name or not os.path.lexists(source):
            continue  # deleted in the work tree
        target = os.path.join(destination, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if os.path.islink(source):
            os.symlink(os.readlink(source), target)  # a test may need it dangling
        else:
            shutil.copy2(source, target)
        count += 1
    return count


def build_environment(tree):
    env = dict(os.environ)
    if shutil.which("ccache"):
        env["CMAKE_CXX_COMPILER_LAUNCHER"] = "ccache"
        env["CMAKE_C_COMPILER_LAUNCHER"] = "ccache"
        # Paths below the copy are hashed relative to it, so the objects of
        # files left as they are come from the cache.
        env["CCACHE_BASEDIR"] = tree
    return env


def build(tree, env, jobs):
    done = run(["cmake", "--build", os.path.join(tree, "build"), "-j%d" % jobs, "--target", "ConsoleVelloc",
                "vellocdlltest_copy"], env=env)
    return done.returncode == 0, done.stdout.decode(errors="replace")


def suite(tree, programs):
    """Runs the tests; gives {test: (passed, last lines of its output)}."""
    runtime = os.path.join(tree, "build", "bin", "ConsoleVelloc")
    scripts = os.path.join(tree, "tests", "scripts")
    runner = os.path.join(tree, "tests", "run_scripts.py")
    tests = [
        ("scripts", [sys.executable, runner, "--runtime", runtime, scripts]),
        ("scripts_plain", [sys.executable, runner, "--plain", "--runtime", runtime, scripts]),
        ("shortcuts", [sys.executable, os.path.join(tree, "tests", "equivalence", "shortcuts_test.py"),
                       "--runtime", runtime, "--programs", str(programs),
                       "--keep", os.path.join(tree, "kept")]),
    ]
    results = {}
    for name, command in tests:
        try:
            done = run(command, timeout=1800)
            output = done.stdout.decode(errors="replace").splitlines()
            results[name] = (done.returncode == 0, output)
        except subprocess.TimeoutExpired:
            results[name] = (False, ["did not end within 30 minutes"])
    return results


def plant(tree, replacements):
    """Makes the replacements; gives the original texts, or an error text."""
    originals = {}
    for path, text, replacement in replacements:
        full = os.path.join(tree, path)
        with open(full, encoding="utf-8") as f:
            content = f.read()
        found = content.count(text)
        if found != 1:
            for original_path, original in originals.items():
                with open(os.path.join(tree, original_path), "w", encoding="utf-8") as f:
                    f.write(original)
            return None, "%s: the text to replace occurs %d times: %r" % (path, found, text)
        originals.setdefault(path, content)
        with open(full, "w", encoding="utf-8") as f:
            f.write(content.replace(text, replacement))
    return originals, None


def restore(tree, originals):
    for path, content in originals.items():
        with open(os.path.join(tree, path), "w", encoding="utf-8") as f:
            f.write(content)


def summary(results):
    parts = []
    for name, (passed, output) in results.items():
        last = output[-1] if output else ""
        parts.append("%s %s (%s)" % (name, "passed" if passed else "FAILED", last.strip()))
    return "; ".join(parts)


def main():
    parser = argparse.ArgumentParser(description="Plant faults in a copy of the tree and check the tests catch each.")
    parser.add_argument("--only", action="append", default=[], help="plant only this fault (may be repeated)")
    parser.add_argument("--programs", type=int, default=300, help="programs of the equivalence test (as in CTest)")
    parser.add_argument("--jobs", type=int, default=2, help="build jobs")
    parser.add_argument("--keep", action="store_true", help="keep the copy (its path is printed)")
    parser.add_argument("--list", action="store_true", help="list the faults and end")
    parser.add_argument("--source", default=ROOT, help="the tree to copy (default: the one holding this tool)")
    args = parser.parse_args()
    if args.list:
        for name, what, _ in FAULTS:
            log("%-30s %s" % (name, what))
        return 0
    faults = [f for f in FAULTS if not args.only or f[0] in args.only]
    unknown = set(args.only) - {f[0] for f in FAULTS}
    if unknown:
        sys.exit("no such fault: " + ", ".join(sorted(unknown)))

    tree = tempfile.mkdtemp(prefix="velloc-mutation-")
    status = 0
    try:
        log("copying %s to %s: %d files" % (args.source, tree, copy_tree(args.source, tree)))
        env = build_environment(tree)
        configured = run(["cmake", "-S", tree, "-B", os.path.join(tree, "build"), "-DCMAKE_BUILD_TYPE=Release"],
                         env=env)
        if configured.returncode != 0:
            log(configured.stdout.decode(errors="replace")[-3000:])
            log("FAIL: the copy does not configure")
            return 1
        started = time.time()
        built, output = build(tree, env, args.jobs)
        if not built:
            log(output[-3000:])
            log("FAIL: the copy does not build as it is")
            return 1
        baseline = suite(tree, args.programs)
        log("as it is (%.0f s): %s" % (time.time() - started, summary(baseline)))
        if not all(passed for passed, _ in baseline.values()):
            for name, (passed, output) in baseline.items():
                if not passed:
                    log("\n".join(output[-30:]))
            log("FAIL: the tests do not pass on the copy as it is; no fault planted")
            return 1

        rows = []
        for name, what, replacements in faults:
            started = time.time()
            originals, error = plant(tree, replacements)
            if error:
                rows.append((name, "NOT PLANTED", error))
                status = 1
                continue
            try:
                built, output = build(tree, env, args.jobs)
                if not built:
                    rows.append((name, "NOT BUILT", output.strip().splitlines()[-1] if output.strip() else ""))
                    status = 1
                    continue
                results = suite(tree, args.programs)
            finally:
                restore(tree, originals)
            caught_by = [test for test, (passed, _) in results.items() if not passed]
            verdict = "caught" if caught_by else "NOT CAUGHT"
            if "scripts_plain" in caught_by:
                verdict = "PLAIN RUNS IT"  # plain mode went through the faulty shortcut
            if verdict != "caught":
                status = 1
            rows.append((name, verdict, summary(results)))
            log("%-30s %-10s %.0f s  %s" % (name, verdict, time.time() - started, summary(results)))
            for test in caught_by:
                shown = [line for line in results[test][1] if line.startswith("FAIL")][:3]
                for line in shown:
                    log("    %s: %s" % (test, line[:300]))

        log("")
        log("%-30s %s" % ("fault", "verdict"))
        for name, verdict, detail in rows:
            log("%-30s %s" % (name, verdict))
        caught = sum(1 for _, verdict, _ in rows if verdict == "caught")
        log("%d of %d faults caught" % (caught, len(rows)))
    finally:
        if args.keep:
            log("copy kept in " + tree)
        else:
            shutil.rmtree(tree, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
