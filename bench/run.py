#!/usr/bin/env python3
"""Run the Velloc benchmarks against Tcl, Python, Perl and Lua.

Every benchmark is one program written five times: <name>.cvl (the compiled
Velloc program; <name>.vel is its source), <name>.tcl, <name>.py, <name>.pl and
<name>.lua.  Each program is run as a whole process several times and the
median wall time and the median peak memory (maximum resident set size) are
kept.  Every peer must print what Velloc prints (line endings normalised); a
difference is reported as a MISMATCH and makes the runner exit with status 1.

Benchmarks that read a data file find it under bench/.data/, which the runner
writes from a fixed recipe before it runs them (see DATA_FILES).

The report ends with the performance targets of the runtime:
  - every benchmark faster than Tcl and faster than Python,
  - geometric mean of the Velloc/Lua time ratios at most 2,
  - scaling: array4x/array and hash4x/hash (Velloc times) at most 4.5,
  - peak memory of every benchmark at most Python's.

Standard library only.
"""

import argparse
import math
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
REPO_ROOT = os.path.dirname(BENCH_DIR)
DEFAULT_RUNTIME = os.path.join(REPO_ROOT, "build", "bin", "ConsoleVelloc")

# Benchmarks in report order; other programs found in bench/ follow by name.
PREFERRED_ORDER = [
    "loop", "fib", "float", "strbuild", "array", "array4x",
    "hash", "hash4x", "search", "calls", "methods", "wordcount", "cstruct",
]

# (base benchmark, four-times-larger variant)
SCALING_PAIRS = [("array", "array4x"), ("hash", "hash4x")]
SCALING_LIMIT = 4.5
LUA_GEOMEAN_LIMIT = 2.0  # geometric mean of Velloc/Lua time ratios
MEMORY_LIMIT = 1.0  # Velloc peak memory / Python peak memory, per benchmark

# Candidates for the program that measures peak memory: GNU time, which forks
# the measured program from its own small process.  (Reaping the program from
# this runner does not do: a child started from a process carries that
# process's resident size into its own maximum when it calls exec.)
TIME_TOOLS = ["/usr/bin/time"]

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


def wordcount_text():
    """The 1 MB text of `wordcount`: lines of 4 to 12 words separated by one
    space, each line ending in LF, until the text holds at least 1 000 000
    bytes.  The words come from a vocabulary of 400 made of two or three
    two-letter syllables, picked by a linear congruential generator so that a
    few are frequent and most are rare."""
    syllables = "ba be bi bo bu da de di do du ka ke ki ko ku la le li lo lu".split()
    vocabulary = []
    for i in range(400):
        word = syllables[i // 20] + syllables[i % 20]
        if i % 3 == 0:
            word += syllables[i * 7 % 20]
        vocabulary.append(word)
    state = 20240607

    def next_number():
        nonlocal state
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        return state >> 8

    lines = []
    size = 0
    while size < 1000000:
        count = 4 + next_number() % 9
        # The product of two uniform picks favours small indices; the
        # multiplication by 151 (prime to 400) spreads them over the vocabulary.
        words = [vocabulary[(next_number() % 400) * (next_number() % 400) // 400 * 151 % 400]
                 for _ in range(count)]
        line = " ".join(words) + "\n"
        lines.append(line)
        size += len(line)
    return "".join(lines).encode("ascii")


# Benchmark -> (data file relative to bench/, function giving its bytes).
DATA_FILES = {
    "wordcount": (os.path.join(".data", "wordcount.txt"), wordcount_text),
}


def write_data_files(names):
    """Writes the data files that the benchmarks `names` read, unless a file
    already holds exactly the bytes of its recipe."""
    for name in names:
        if name not in DATA_FILES:
            continue
        relative, recipe = DATA_FILES[name]
        path = os.path.join(BENCH_DIR, relative)
        data = recipe()
        try:
            with open(path, "rb") as f:
                if f.read() == data:
                    continue
        except OSError:
            pass
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote %s (%d bytes) for %s" % (os.path.relpath(path, REPO_ROOT), len(data), name))


class Result:
    """Outcome of one implementation on one benchmark."""

    def __init__(self):
        self.times = []
        self.peaks = []  # peak memory of each run in KiB, when measured
        self.output = None  # normalised output of the first run
        self.error = None  # text describing a failed run

    @property
    def seconds(self):
        return statistics.median(self.times) if self.times and not self.error else None

    @property
    def peak_mb(self):
        """Median peak memory in MiB, or None when not measured or failed."""
        if not self.peaks or self.error:
            return None
        return statistics.median(self.peaks) / 1024.0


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


def find_time_tool(override):
    """A GNU time that writes the peak memory of a command (-f %M -o FILE),
    or None.  It is tried once on a command that is sure to run."""
    for candidate in ([override] if override else TIME_TOOLS):
        path = find_executable([candidate])
        if path is None:
            continue
        with tempfile.NamedTemporaryFile(prefix="velloc-bench-", suffix=".mem") as report:
            try:
                proc = subprocess.run([path, "-f", "%M", "-o", report.name, sys.executable, "-c", "pass"],
                                      stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                continue
            if proc.returncode == 0 and read_peak(report.name) is not None:
                return path
    return None


def read_peak(path):
    """The peak memory (KiB) that GNU time wrote as the last line of `path`;
    lines before it may report a non-zero exit status or a signal."""
    try:
        with open(path, "rb") as f:
            lines = [line.strip() for line in f.read().splitlines() if line.strip()]
    except OSError:
        return None
    if not lines or not lines[-1].isdigit():
        return None
    return int(lines[-1])


def run_once(command, timeout, measure_cpu, time_tool):
    """Runs one process; returns (seconds, peak KiB or None, stdout bytes,
    error text or None).

    The seconds are the wall time of the whole process, or with measure_cpu
    its user plus system CPU time as reaped by wait4.  With a time_tool the
    command runs under it and its peak memory (maximum resident set size) is
    read from the tool's report; the tool's own fork and wait are in the
    times, about a millisecond."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile(prefix="velloc-bench-", suffix=".mem") as report:
        full = ([time_tool, "-f", "%M", "-o", report.name] if time_tool else []) + command
        start = time.perf_counter()
        try:
            proc = subprocess.Popen(full, cwd=BENCH_DIR, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                    start_new_session=True)
        except OSError as exc:
            return None, None, b"", "cannot start: %s" % exc
        state = {"reaped": False, "timed_out": False}
        lock = threading.Lock()

        def stop():
            # The whole session: the time tool and the program under it.
            with lock:
                if not state["reaped"]:
                    state["timed_out"] = True
                    try:
                        os.killpg(proc.pid, signal.SIGKILL)
                    except OSError:
                        pass

        timer = threading.Timer(timeout, stop)
        timer.start()
        try:
            while True:
                try:
                    _, status, usage = os.wait4(proc.pid, 0)
                    break
                except InterruptedError:
                    continue
        finally:
            with lock:
                state["reaped"] = True
            timer.cancel()
        elapsed = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)  # reaped here, not by Popen
        if state["timed_out"]:
            return None, None, b"", "timeout after %g s" % timeout
        if measure_cpu:
            elapsed = usage.ru_utime + usage.ru_stime
        out.seek(0)
        stdout = out.read()
        err.seek(0)
        stderr = err.read()
        peak = read_peak(report.name) if time_tool else None
    if proc.returncode != 0:
        detail = (stderr or stdout).decode("utf-8", "replace").strip().splitlines()
        return elapsed, peak, stdout, "exit status %d%s" % (
            proc.returncode, (": " + detail[-1]) if detail else "")
    if time_tool and peak is None:
        return elapsed, None, stdout, "no peak memory in the report of %s" % time_tool
    return elapsed, peak, stdout, None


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
    parser.add_argument("--time-tool", metavar="PATH",
                        help="GNU time used to measure peak memory (default /usr/bin/time)")
    parser.add_argument("--no-memory", action="store_true",
                        help="do not measure peak memory (runs the programs without GNU time)")
    parser.add_argument("--data", action="store_true",
                        help="write the data files of the chosen benchmarks into bench/.data and exit")
    parser.add_argument("--list", action="store_true", help="list the benchmarks and exit")
    parser.add_argument("-v", "--verbose", action="store_true", help="print every run's time")
    args = parser.parse_args(argv)
    # The programs run inside bench/, so a relative runtime path is taken from here.
    args.runtime = os.path.abspath(args.runtime)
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
    write_data_files(names)
    if args.data:
        return 0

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
    time_tool = None
    if not args.no_memory:
        time_tool = find_time_tool(args.time_tool)
        if time_tool:
            print("peak memory: maximum resident set size, measured by %s" % time_tool)
        else:
            print("note: no GNU time found (%s), peak memory is not measured" % (
                args.time_tool or " or ".join(TIME_TOOLS)))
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
                elapsed, peak, out, error = run_once(commands[key], args.timeout, args.cpu, time_tool)
                if error:
                    res.error = error
                    continue
                res.times.append(elapsed)
                if peak is not None:
                    res.peaks.append(peak)
                if res.output is None:
                    res.output = normalise(out)
                elif normalise(out) != res.output:
                    res.error = "output differs between runs"
        if args.verbose:
            for key, title, _ in impls:
                res = results.get((name, key))
                if res is not None:
                    print("  %-9s %-7s %s%s" % (
                        name, title, " ".join("%.3f" % t for t in res.times),
                        ("  peak MiB " + " ".join("%.1f" % (p / 1024.0) for p in res.peaks)) if res.peaks else ""))
        problems += check_outputs(name, impls, results)
        line = "%-9s" % name
        for key, title, _ in impls:
            res = results.get((name, key))
            line += "  %s %s" % (title, cell(res))
        print("ran " + line, flush=True)
    print()

    print_time_table(names, impls, results, use_velloc)
    if time_tool:
        print()
        print_memory_table(names, impls, results, use_velloc)
    if use_velloc:
        print_targets(names, impls, results, time_tool is not None)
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


def print_rows(header, rows):
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    line = "  ".join(h.ljust(widths[0]) if i == 0 else h.rjust(widths[i]) for i, h in enumerate(header))
    print(line)
    print("-" * len(line))
    for row in rows:
        print("  ".join(c.ljust(widths[0]) if i == 0 else c.rjust(widths[i]) for i, c in enumerate(row)))


def print_table(names, impls, results, use_velloc, unit, figure, format_cell, fastest, footnote):
    """One row per benchmark: Velloc's figure, each peer's with the ratio
    Velloc/peer and, when fastest is set, the ratio to the smallest peer."""
    peers = [(k, t) for k, t, _ in impls if k != "velloc"]
    header = ["benchmark"]
    if use_velloc:
        header.append("Velloc " + unit)
    for key, title in peers:
        header.append(title + " " + unit)
        if use_velloc:
            header.append("V/" + title)
    if use_velloc and peers and fastest:
        header.append("V/fastest")
    rows = []
    for name in names:
        vel = results.get((name, "velloc"))
        vfig = figure(vel) if vel else None
        row = [name]
        if use_velloc:
            row.append(format_cell(vel))
        peer_figs = []
        for key, title in peers:
            res = results.get((name, key))
            fig = figure(res) if res else None
            row.append(format_cell(res))
            if fig is not None:
                peer_figs.append(fig)
            if use_velloc:
                row.append(fmt_ratio(vfig, fig))
        if use_velloc and peers and fastest:
            row.append(fmt_ratio(vfig, min(peer_figs)) if peer_figs else "-")
        rows.append(row)
    print_rows(header, rows)
    if footnote:
        print(footnote)


def print_time_table(names, impls, results, use_velloc):
    print_table(names, impls, results, use_velloc, "s", lambda r: r.seconds, cell, True,
                "(V/peer: Velloc time divided by the peer's; below 1 means Velloc is faster)" if use_velloc else None)


def print_memory_table(names, impls, results, use_velloc):
    print_table(names, impls, results, use_velloc, "MiB", lambda r: r.peak_mb, memory_cell, False,
                "(peak memory: median of the runs' maximum resident set size, in MiB)")


def memory_cell(res):
    if res is None:
        return "-"
    if res.error:
        return "MISMATCH" if res.error == "mismatch" else "FAIL"
    return "%.1f" % res.peak_mb if res.peak_mb is not None else "-"


def print_targets(names, impls, results, memory_measured):
    """Prints each target of the runtime as met or NOT met, with its figures."""

    def seconds(name, key):
        res = results.get((name, key))
        return res.seconds if res else None

    def peak(name, key):
        res = results.get((name, key))
        return res.peak_mb if res else None

    ran = {k for k, _, _ in impls}
    print()
    print("Targets:")

    # Faster than Tcl and than Python on every benchmark.
    for key, title in (("tcl", "Tcl 8.6"), ("python", "Python 3")):
        label = "every benchmark faster than %s" % title
        if key not in ran:
            print("  %s: not checked (%s not run)" % (label, title))
            continue
        slower, unknown, figures = [], [], []
        for name in names:
            v, p = seconds(name, "velloc"), seconds(name, key)
            if v is None or p is None:
                unknown.append(name)
                continue
            figures.append("%s %.2f" % (name, v / p))
            if v >= p:
                slower.append(name)
        print_verdict(label, not slower and not unknown and figures,
                      "Velloc/%s: %s" % (title.split()[0], ", ".join(figures) or "none measured"),
                      slower and "not faster: " + ", ".join(slower),
                      unknown and "no valid time: " + ", ".join(unknown))

    # Geometric mean of the Velloc/Lua ratios.
    label = "geometric mean of Velloc/Lua time ratios <= %g" % LUA_GEOMEAN_LIMIT
    if "lua" not in ran:
        print("  %s: not checked (Lua not run)" % label)
    else:
        ratios, unknown = [], []
        for name in names:
            v, l = seconds(name, "velloc"), seconds(name, "lua")
            if v is None or l is None or l <= 0:
                unknown.append(name)
            else:
                ratios.append(v / l)
        if ratios:
            mean = math.exp(sum(math.log(r) for r in ratios) / len(ratios))
            print_verdict(label, mean <= LUA_GEOMEAN_LIMIT and not unknown,
                          "%.2f over %d benchmark%s (lowest %.2f, highest %.2f)" % (
                              mean, len(ratios), "" if len(ratios) == 1 else "s", min(ratios), max(ratios)),
                          None, unknown and "no valid time: " + ", ".join(unknown))
        else:
            print_verdict(label, False, "no benchmark with both times", None, None)

    # Scaling pairs.
    for base, big in SCALING_PAIRS:
        label = "scaling %s/%s <= %g" % (big, base, SCALING_LIMIT)
        if base not in names or big not in names:
            print("  %s: not checked (not run)" % label)
            continue
        v_big, v_base = seconds(big, "velloc"), seconds(base, "velloc")
        peers = ", ".join("%s %s" % (title, fmt_ratio(seconds(big, key), seconds(base, key)))
                          for key, title, _ in impls if key != "velloc")
        if v_big is None or v_base is None:
            print_verdict(label, False, "Velloc failed", None, None)
        else:
            print_verdict(label, v_big / v_base <= SCALING_LIMIT,
                          "Velloc %.2f%s" % (v_big / v_base, " (peers: %s)" % peers if peers else ""), None, None)

    # Peak memory against Python's.
    label = "peak memory of every benchmark <= %g x Python's" % MEMORY_LIMIT
    if not memory_measured:
        print("  %s: not checked (peak memory not measured)" % label)
    elif "python" not in ran:
        print("  %s: not checked (Python not run)" % label)
    else:
        over, unknown, figures = [], [], []
        for name in names:
            v, p = peak(name, "velloc"), peak(name, "python")
            if v is None or p is None:
                unknown.append(name)
                continue
            figures.append("%s %.2f" % (name, v / p))
            if v > MEMORY_LIMIT * p:
                over.append(name)
        print_verdict(label, not over and not unknown and figures,
                      "Velloc/Python: %s" % (", ".join(figures) or "none measured"),
                      over and "over: " + ", ".join(over),
                      unknown and "no valid figure: " + ", ".join(unknown))


def print_verdict(label, met, figures, failing, unknown):
    """One target: "met" only when it holds for every benchmark measured and
    none lacks a figure."""
    print("  %s: %s" % (label, "met" if met else "NOT met"))
    print("      %s" % figures)
    for extra in (failing, unknown):
        if extra:
            print("      %s" % extra)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
