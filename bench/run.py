#!/usr/bin/env python3
"""Run the Velloc benchmarks against Tcl, Python, Perl and Lua.

Every benchmark is one program written five times: <name>.cvl (the compiled
Velloc program; <name>.vel is its source), <name>.tcl, <name>.py, <name>.pl and
<name>.lua.  Each program is run as a whole process several times and the
median wall time is kept.  Every peer must print what Velloc prints (line
endings normalised); a difference is reported as a MISMATCH and makes the
runner exit with status 1.

The report ends with the two performance targets of the runtime:
  - scaling: array4x/array and hash4x/hash (Velloc times) at most 5,
  - no benchmark slower than Tcl.

Standard library only.
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
REPO_ROOT = os.path.dirname(BENCH_DIR)
DEFAULT_RUNTIME = os.path.join(REPO_ROOT, "build", "bin", "ConsoleVelloc")

# Benchmarks in report order; other programs found in bench/ follow by name.
PREFERRED_ORDER = [
    "loop", "fib", "float", "strbuild", "array", "array4x",
    "hash", "hash4x", "search", "calls",
]

# (base benchmark, four-times-larger variant)
SCALING_PAIRS = [("array", "array4x"), ("hash", "hash4x")]
SCALING_LIMIT = 5.0

# Peer key, column title, file extension, candidate executables.
PEERS = [
    ("tcl", "Tcl", ".tcl", ["tclsh8.6", "tclsh"]),
    ("python", "Python", ".py", ["/usr/bin/python3.11"]),
    ("perl", "Perl", ".pl", ["perl"]),
    ("lua", "Lua", ".lua", ["lua5.4"]),
]

VERSION_QUERIES = {
    "tcl": ([], "puts [info patchlevel]\n"),
    "python": (["--version"], None),
    "perl": (["-e", 'print substr($^V, 1), "\\n"'], None),
    "lua": (["-v"], None),
}


class Result:
    """Outcome of one implementation on one benchmark."""

    def __init__(self):
        self.times = []
        self.output = None  # normalised output of the first run
        self.error = None  # text describing a failed run

    @property
    def seconds(self):
        return statistics.median(self.times) if self.times and not self.error else None


def normalise(data):
    """Bytes of a program's output with CR LF and lone CR turned into LF."""
    return data.replace(b"\r\n", b"\n").replace(b"\r", b"\n")


def find_executable(candidates):
    for name in candidates:
        path = name if os.path.isabs(name) else shutil.which(name)
        if path and os.path.isfile(path) and os.access(path, os.X_OK):
            return path
    return None


def discover_benchmarks():
    names = set()
    for entry in os.listdir(BENCH_DIR):
        stem, ext = os.path.splitext(entry)
        if ext in (".cvl", ".vel"):
            names.add(stem)
    ordered = [n for n in PREFERRED_ORDER if n in names]
    ordered += sorted(names - set(ordered))
    return ordered


def peer_version(key, exe):
    args, stdin = VERSION_QUERIES[key]
    try:
        proc = subprocess.run([exe] + args, input=stdin, capture_output=True, text=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        return "?"
    text = (proc.stdout or proc.stderr).strip()
    return text.splitlines()[0] if text else "?"


def child_cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_once(command, timeout, measure_cpu):
    """Runs one process; returns (seconds, stdout bytes, error text or None).

    The seconds are the wall time of the whole process, or with measure_cpu
    its user plus system CPU time (the runs are sequential, so the growth of
    the reaped children's usage is this child's)."""
    cpu_before = child_cpu_seconds()
    start = time.perf_counter()
    try:
        proc = subprocess.run(command, cwd=BENCH_DIR, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, b"", "timeout after %g s" % timeout
    except OSError as exc:
        return None, b"", "cannot start: %s" % exc
    elapsed = time.perf_counter() - start
    if measure_cpu:
        elapsed = child_cpu_seconds() - cpu_before
    if proc.returncode != 0:
        detail = (proc.stderr or proc.stdout).decode("utf-8", "replace").strip().splitlines()
        return elapsed, proc.stdout, "exit status %d%s" % (
            proc.returncode, (": " + detail[-1]) if detail else "")
    return elapsed, proc.stdout, None


def parse_args(argv):
    parser = argparse.ArgumentParser(
        description="Run the Velloc benchmarks and compare them with Tcl, Python, Perl and Lua.")
    parser.add_argument("benchmarks", nargs="*", metavar="NAME",
                        help="benchmarks to run (default: all found in bench/)")
    parser.add_argument("--runtime", default=DEFAULT_RUNTIME,
                        help="path of ConsoleVelloc (default: build/bin/ConsoleVelloc of the repository)")
    parser.add_argument("--runs", type=int, default=3, help="runs per program; the median is kept (default 3)")
    parser.add_argument("--compile", action="store_true", default=True,
                        help="run <name>.vel with 'ConsoleVelloc <name>.vel -c', compile included (the default)")
    parser.add_argument("--cvl", dest="compile", action="store_false",
                        help="run the hand-written <name>.cvl instead of compiling <name>.vel")
    parser.add_argument("--skip", action="append", default=[], metavar="NAME",
                        help="leave out a benchmark (may be repeated or comma-separated)")
    parser.add_argument("--peers", default="tcl,python,perl,lua",
                        help="comma-separated peers to run (default: tcl,python,perl,lua; empty for none)")
    parser.add_argument("--no-velloc", action="store_true", help="run the peers only")
    parser.add_argument("--cpu", action="store_true",
                        help="measure user+system CPU time of each process instead of wall time "
                             "(steadier on a busy machine)")
    parser.add_argument("--timeout", type=float, default=120.0,
                        help="seconds after which one run is stopped and counted as failed (default 120)")
    parser.add_argument("--tclsh", help="Tcl 8.6 shell to use")
    parser.add_argument("--python", help="Python 3 interpreter to use (default /usr/bin/python3.11)")
    parser.add_argument("--perl", help="Perl interpreter to use")
    parser.add_argument("--lua", help="Lua 5.4 interpreter to use")
    parser.add_argument("--list", action="store_true", help="list the benchmarks and exit")
    parser.add_argument("-v", "--verbose", action="store_true", help="print every run's time")
    args = parser.parse_args(argv)
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    return args


def select_benchmarks(args, available):
    skipped = {name for item in args.skip for name in item.split(",") if name}
    unknown = [n for n in list(args.benchmarks) + sorted(skipped) if n not in available]
    if unknown:
        sys.exit("run.py: unknown benchmark(s): %s (have: %s)" % (", ".join(unknown), ", ".join(available)))
    chosen = args.benchmarks or available
    return [n for n in chosen if n not in skipped]


def select_peers(args):
    wanted = [p for p in args.peers.split(",") if p]
    known = {key for key, _, _, _ in PEERS}
    bad = [p for p in wanted if p not in known]
    if bad:
        sys.exit("run.py: unknown peer(s): %s (have: %s)" % (", ".join(bad), ", ".join(sorted(known))))
    peers = []
    for key, title, ext, candidates in PEERS:
        if key not in wanted:
            continue
        override = getattr(args, "tclsh" if key == "tcl" else key)
        exe = find_executable([override] if override else candidates)
        if exe is None and key == "python" and not override:
            exe = find_executable(["python3"])
            if exe:
                print("warning: /usr/bin/python3.11 not found, using %s for the Python peer" % exe)
        if exe is None:
            print("note: %s not found (%s), its column is skipped" % (
                title, override or " or ".join(candidates)))
            continue
        peers.append((key, title, ext, exe))
    return peers


def velloc_command(args, name):
    """Command that runs benchmark `name` with Velloc, or None if it has no program."""
    cvl = os.path.join(BENCH_DIR, name + ".cvl")
    vel = os.path.join(BENCH_DIR, name + ".vel")
    if args.compile and os.path.isfile(vel):
        return [args.runtime, vel, "-c"]
    if os.path.isfile(cvl):
        if args.compile:
            print("note: %s has no .vel, running its .cvl" % name)
        return [args.runtime, cvl]
    return None


def fmt_seconds(value):
    return "%.3f" % value if value is not None else "-"


def cell(res):
    """Table cell of one result: its seconds, or why there are none."""
    if res is None:
        return "-"
    if res.error:
        return "MISMATCH" if res.error == "mismatch" else "FAIL"
    return fmt_seconds(res.seconds)


def fmt_ratio(num, den):
    if num is None or den is None or den <= 0:
        return "-"
    return "%.2f" % (num / den)


def main(argv):
    args = parse_args(argv)
    available = discover_benchmarks()
    if args.list:
        for name in available:
            files = [ext for ext in (".cvl", ".vel", ".tcl", ".py", ".pl", ".lua")
                     if os.path.isfile(os.path.join(BENCH_DIR, name + ext))]
            print("%-10s %s" % (name, " ".join(files)))
        return 0
    names = select_benchmarks(args, available)

    use_velloc = not args.no_velloc
    if use_velloc and not (os.path.isfile(args.runtime) and os.access(args.runtime, os.X_OK)):
        print("note: Velloc runtime %s not found, running the peers only" % args.runtime)
        use_velloc = False
    peers = select_peers(args)
    if not use_velloc and not peers:
        print("nothing to run")
        return 1

    print("Velloc: %s%s" % (args.runtime if use_velloc else "(not run)",
                            " (compiling .vel)" if use_velloc and args.compile else ""))
    for key, title, _, exe in peers:
        print("%-7s %s (%s)" % (title + ":", exe, peer_version(key, exe)))
    print("runs per program: %d, median %s of the whole process" % (
        args.runs, "CPU time (user+system)" if args.cpu else "wall time"))
    print()

    # impls: (key, title, command builder)
    impls = []
    if use_velloc:
        impls.append(("velloc", "Velloc", lambda name: velloc_command(args, name)))
    for key, title, ext, exe in peers:
        def build(name, ext=ext, exe=exe):
            path = os.path.join(BENCH_DIR, name + ext)
            return [exe, path] if os.path.isfile(path) else None
        impls.append((key, title, build))

    results = {}  # (benchmark, impl key) -> Result
    problems = []
    for name in names:
        commands = {}
        for key, title, build in impls:
            command = build(name)
            if command is not None:
                commands[key] = command
                results[(name, key)] = Result()
        # Round-robin over the implementations so that drifting machine load
        # touches all of them alike.
        for _ in range(args.runs):
            for key, title, _ in impls:
                res = results.get((name, key))
                if res is None or res.error:
                    continue
                elapsed, out, error = run_once(commands[key], args.timeout, args.cpu)
                if error:
                    res.error = error
                    continue
                res.times.append(elapsed)
                if res.output is None:
                    res.output = normalise(out)
                elif normalise(out) != res.output:
                    res.error = "output differs between runs"
        if args.verbose:
            for key, title, _ in impls:
                res = results.get((name, key))
                if res is not None:
                    print("  %-9s %-7s %s" % (name, title, " ".join("%.3f" % t for t in res.times)))
        problems += check_outputs(name, impls, results)
        line = "%-9s" % name
        for key, title, _ in impls:
            res = results.get((name, key))
            line += "  %s %s" % (title, cell(res))
        print("ran " + line, flush=True)
    print()

    print_table(names, impls, results, use_velloc)
    if use_velloc:
        print_targets(names, impls, results)
    if problems:
        print()
        print("!" * 72)
        for text in problems:
            print("!! " + text)
        print("!" * 72)
        return 1
    return 0


def check_outputs(name, impls, results):
    """Compares the outputs of one benchmark; returns the problems found.

    The expected output is what most peers printed (Velloc's own when no peer
    ran), so that a wrong Velloc result is blamed on Velloc and not on every
    peer. Every implementation that printed something else is marked."""
    problems = []
    outputs = []  # (key, title, output) of the runs that finished
    for key, title, _ in impls:
        res = results.get((name, key))
        if res is None:
            continue
        if res.error:
            problems.append("%s: %s FAILED: %s" % (name, title, res.error))
        else:
            outputs.append((key, title, res.output))
    if not outputs:
        return problems
    peer_outputs = [out for key, _, out in outputs if key != "velloc"]
    if peer_outputs:
        expected = max(peer_outputs, key=peer_outputs.count)  # first of the most common
    else:
        expected = outputs[0][2]
    agreeing = [title for _, title, out in outputs if out == expected]
    if not expected.strip():
        problems.append("%s: %s printed nothing" % (name, ", ".join(agreeing)))
    for key, title, out in outputs:
        if out != expected:
            problems.append("%s: MISMATCH %s printed %r, expected %r (printed by %s)" % (
                name, title, shorten(out), shorten(expected), ", ".join(agreeing)))
            results[(name, key)].error = "mismatch"
    return problems


def shorten(data, limit=60):
    text = data.decode("latin-1")
    return text if len(text) <= limit else text[:limit] + "..."


def print_table(names, impls, results, use_velloc):
    peers = [(k, t) for k, t, _ in impls if k != "velloc"]
    header = ["benchmark"]
    if use_velloc:
        header.append("Velloc s")
    for key, title in peers:
        header.append(title + " s")
        if use_velloc:
            header.append("V/" + title)
    if use_velloc and peers:
        header.append("V/fastest")
    rows = []
    for name in names:
        vel = results.get((name, "velloc"))
        vsec = vel.seconds if vel else None
        row = [name]
        if use_velloc:
            row.append(cell(vel))
        peer_secs = []
        for key, title in peers:
            res = results.get((name, key))
            sec = res.seconds if res else None
            row.append(cell(res))
            if sec is not None:
                peer_secs.append(sec)
            if use_velloc:
                row.append(fmt_ratio(vsec, sec))
        if use_velloc and peers:
            row.append(fmt_ratio(vsec, min(peer_secs)) if peer_secs else "-")
        rows.append(row)
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    line = "  ".join(h.ljust(widths[0]) if i == 0 else h.rjust(widths[i]) for i, h in enumerate(header))
    print(line)
    print("-" * len(line))
    for row in rows:
        print("  ".join(c.ljust(widths[0]) if i == 0 else c.rjust(widths[i]) for i, c in enumerate(row)))
    if use_velloc:
        print("(V/peer: Velloc time divided by the peer's; below 1 means Velloc is faster)")


def print_targets(names, impls, results):
    def seconds(name, key):
        res = results.get((name, key))
        return res.seconds if res else None

    print()
    print("Scaling (time at 4 times the size / time at the base size; target Velloc <= %g):" % SCALING_LIMIT)
    for base, big in SCALING_PAIRS:
        if base not in names or big not in names:
            print("  %s/%s: not run" % (big, base))
            continue
        parts = []
        for key, title, _ in impls:
            ratio = fmt_ratio(seconds(big, key), seconds(base, key))
            parts.append("%s %s" % (title, ratio))
        v_big, v_base = seconds(big, "velloc"), seconds(base, "velloc")
        if v_big is None or v_base is None:
            verdict = "UNKNOWN (Velloc failed)"
        else:
            verdict = "ok" if v_big / v_base <= SCALING_LIMIT else "TARGET MISSED"
        print("  %-16s %s  -> %s" % (big + "/" + base + ":", ", ".join(parts), verdict))

    print()
    if not any(k == "tcl" for k, _, _ in impls):
        print("No benchmark slower than Tcl: not checked (Tcl not run)")
        return
    slower, unknown = [], []
    for name in names:
        v, t = seconds(name, "velloc"), seconds(name, "tcl")
        if v is None or t is None:
            if (name, "tcl") in results or (name, "velloc") in results:
                unknown.append(name)
        elif v > t:
            slower.append("%s (%.2fx)" % (name, v / t))
    if slower:
        print("No benchmark slower than Tcl: TARGET MISSED, slower: %s" % ", ".join(slower))
    elif unknown:
        print("No benchmark slower than Tcl: holds where measured; no valid time for: %s" % ", ".join(unknown))
    else:
        print("No benchmark slower than Tcl: holds (%d benchmark%s measured)" % (
            len(names), "" if len(names) == 1 else "s"))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
