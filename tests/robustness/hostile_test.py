#!/usr/bin/env python3
"""Hostile inputs: programs and files made to break the console runtime, each
with the ending expected of it in the system's own words.

Every case runs ConsoleVelloc in a fresh private folder holding the case's
files, with VELLOC_DEBUG=errors (each run-time error's message goes to
standard error), no standard input and a time limit. A case may set a limit on
the address space (as `ulimit -v` does); such cases cannot run under
AddressSanitizer, which reserves far more address space than any limit, and
are skipped when the runner is told the runtime is sanitized.

The table CASES is the list; docs/reliability.md says what each row guards.
"""

import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

CRLF = b"\r\n"


def sjis(text):
    return text.encode("cp932")


OUT_OF_MEMORY = sjis("メモリーが足りません。") + CRLF


PLUGIN_NOT_FOUND = sjis("エラー: 1 個のエラーが見つかりました。\r\n[エラー]: 1 プラグイン`plug`が見つかりません。\r\n\r\n")


def runtime_error_at(line):
    return sjis("%d 行目で例外発生" % line) + CRLF


class Case:
    def __init__(self, name, files, args, stdout, code=0, stderr=b"", memory_mb=None, time_limit=60,
                 prepare=None, stdout_pattern=None):
        self.name = name
        self.files = files          # name -> bytes (a name ending in "/" is a folder)
        self.args = args            # arguments after the runtime
        self.stdout = stdout        # expected standard output (bytes), or None with stdout_pattern
        self.stdout_pattern = stdout_pattern
        self.code = code
        self.stderr = stderr        # expected standard error (bytes)
        self.memory_mb = memory_mb  # address-space limit, or None
        self.time_limit = time_limit
        self.prepare = prepare      # optional: called with the folder before the run


def vel(text):
    """A source file: Shift-JIS with CR LF line ends."""
    return sjis(text.replace("\n", "\r\n"))


def link_to_unreadable(folder):
    # A file that opens but whose every read fails, for root as for anyone.
    os.symlink("/proc/self/mem", os.path.join(folder, "plug.vel"))


CASES = [
    Case("recursion_until_memory_runs_out",
         {"main.vel": vel("function f(n) {\n  return f(n + 1)\n}\nf(0)\n")},
         ["main.vel", "-c"], OUT_OF_MEMORY, code=1, memory_mb=500),
    Case("method_recursion_until_memory_runs_out",
         {"main.vel": vel("class C() {\n  constructor create() {\n  }\n  function f(n) {\n    return self.f(n + 1)\n"
                          "  }\n}\nvar c = C.create()\nc.f(0)\n")},
         ["main.vel", "-c"], OUT_OF_MEMORY, code=1, memory_mb=500),
    Case("grid_cell_ending_in_a_lead_byte",
         {"main.vel": vel('var a = ""\na[0#0] = "x y" + byteleft("あ", 1)\na[0#1] = "z"\n'
                          "println(bytelength(a[0#0]))\nprintln(a[0#1])\nprint(a)\n")},
         ["main.vel", "-c"], b'4\r\nz\r\n"x y\x82",z\r\n'),
    Case("use_of_a_folder",
         {"main.vel": vel("use plug\nprintln(\"ran\")\n"), "plug.vel/": b""},
         ["main.vel", "-c"], PLUGIN_NOT_FOUND, code=2),
    Case("use_of_an_unreadable_file",
         {"main.vel": vel("use plug\nprintln(\"ran\")\n")},
         ["main.vel", "-c"], PLUGIN_NOT_FOUND, code=2, prepare=link_to_unreadable),
    Case("source_that_is_a_folder",
         {"src.vel/": b""}, ["src.vel", "-c"], sjis("ファイル`src.vel`を開けません。") + CRLF, code=1),
    Case("code_list_that_is_a_folder",
         {"prog.cvl/": b""}, ["prog.cvl"], sjis("ファイル`prog.cvl`を読み込めません。") + CRLF, code=1),
]


def show(data):
    return data.decode("cp932", errors="backslashreplace")


def run_case(runtime, case, folder):
    for name, data in case.files.items():
        path = os.path.join(folder, name)
        if name.endswith("/"):
            os.makedirs(path, exist_ok=True)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if case.prepare:
        case.prepare(folder)

    def limit():
        if case.memory_mb:
            size = case.memory_mb * 1024 * 1024
            resource.setrlimit(resource.RLIMIT_AS, (size, size))

    environment = dict(os.environ)
    environment["VELLOC_DEBUG"] = "errors"
    try:
        done = subprocess.run([runtime] + case.args, cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment,
                              timeout=case.time_limit, preexec_fn=limit)
    except subprocess.TimeoutExpired:
        return ["did not end within %d s" % case.time_limit]
    failures = []
    if done.returncode < 0:
        failures.append("killed by signal %d" % -done.returncode)
    elif done.returncode != case.code:
        failures.append("exit code %d, expected %d" % (done.returncode, case.code))
    if case.stdout is not None and done.stdout != case.stdout:
        failures.append("stdout %r, expected %r" % (show(done.stdout)[:300], show(case.stdout)))
    if case.stdout_pattern is not None and not re.fullmatch(case.stdout_pattern, done.stdout, re.DOTALL):
        failures.append("stdout %r does not match %r" % (show(done.stdout)[:300], case.stdout_pattern))
    if done.stderr != case.stderr:
        failures.append("stderr %r, expected %r" % (show(done.stderr)[:300], show(case.stderr)))
    return failures


def main():
    parser = argparse.ArgumentParser(description="Run the hostile-input table through ConsoleVelloc.")
    parser.add_argument("--runtime", required=True)
    parser.add_argument("--sanitized", action="store_true",
                        help="the runtime is built with AddressSanitizer: skip the cases with a memory limit")
    parser.add_argument("--filter", default="", help="run only cases whose name contains this text")
    options = parser.parse_args()
    runtime = os.path.abspath(options.runtime)

    passed = failed = skipped = 0
    for case in CASES:
        if options.filter not in case.name:
            continue
        if case.memory_mb and options.sanitized:
            print("SKIP %s: a memory limit cannot hold under AddressSanitizer" % case.name)
            skipped += 1
            continue
        folder = tempfile.mkdtemp(prefix="velloc-hostile-")
        try:
            failures = run_case(runtime, case, folder)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        if failures:
            failed += 1
            print("FAIL %s: %s" % (case.name, "; ".join(failures)))
        else:
            passed += 1
    print("%d passed, %d failed, %d skipped" % (passed, failed, skipped))
    return 1 if failed or passed == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
