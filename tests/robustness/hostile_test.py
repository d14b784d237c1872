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
import struct
import subprocess
import sys
import tempfile

CRLF = b"\r\n"


def sjis(text):
    return text.encode("cp932")


OUT_OF_MEMORY = sjis("メモリーが足りません。") + CRLF


PLUGIN_NOT_FOUND = sjis("エラー: 1 個のエラーが見つかりました。\r\n[エラー]: 1 プラグイン`plug`が見つかりません。\r\n\r\n")


def too_deep_at(line):
    return sjis("エラー: 1 個のエラーが見つかりました。\r\n[エラー]: %d 入れ子が深すぎます。\r\n\r\n" % line)


MATCH_LIMIT = sjis("`BREGEXP.dll`でエラー\r\n理由は`match limit exceeded`") + CRLF


def runtime_error_at(line):
    return sjis("%d 行目で例外発生" % line) + CRLF


class Case:
    def __init__(self, name, files, args, stdout, code=0, stderr=b"", memory_mb=None, time_limit=60,
                 prepare=None, stdout_pattern=None, program=None, check=None):
        self.name = name
        self.files = files          # name -> bytes (a name ending in "/" is a folder)
        self.args = args            # arguments after the runtime
        self.stdout = stdout        # expected standard output (bytes), or None with stdout_pattern
        self.stdout_pattern = stdout_pattern
        self.code = code
        self.stderr = stderr        # expected standard error (bytes)
        self.memory_mb = memory_mb  # address-space limit, or None
        self.time_limit = time_limit
        self.prepare = prepare      # optional: called with the folder and the runtime before the run
        self.program = program      # the program run, in the folder (None: the runtime itself)
        self.check = check          # optional: called with the folder after the run, gives failures


def vel(text):
    """A source file: Shift-JIS with CR LF line ends."""
    return sjis(text.replace("\n", "\r\n"))


def link_to_unreadable(folder, runtime):
    # A file that opens but whose every read fails, for root as for anyone.
    os.symlink("/proc/self/mem", os.path.join(folder, "plug.vel"))


# --- stand-alone programs ---------------------------------------------------
#
# A stand-alone program is the runtime's own bytes with a container appended
# (header "fMix", version, entry count, container size; 265-byte directory
# records of name, offset, size and cipher flag; then the data). The cases
# build one with the runtime's own builder and then damage it, or write a
# container of their own. Enciphered data is the plain data XORed with a key
# stream that starts afresh for every entry, so the stream is read off an
# entry of zero bytes that the builder enciphered.

def build_standalone(folder, runtime, source, packed):
    """Compiles source (text) and builds "standalone" with the packed files
    (name -> bytes) through `ConsoleVelloc -ce`."""
    with open(os.path.join(folder, "prog.vel"), "wb") as f:
        f.write(vel(source))
    for name, data in packed.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    subprocess.run([runtime, "prog.vel", "-ce", "standalone"] + list(packed), cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    for name in ["prog.vel", "prog.cvl"] + list(packed):
        os.remove(os.path.join(folder, name))
    with open(os.path.join(folder, "standalone"), "rb") as f:
        data = f.read()
    return data, data.rfind(b"fMix")


def container_entries(container):
    count = struct.unpack("<H", container[5:7])[0]
    entries = {}
    for i in range(count):
        record = container[11 + 265 * i:11 + 265 * (i + 1)]
        offset, size, flag = struct.unpack("<IIB", record[256:265])
        entries[record[:record.index(b"\0")]] = (container[offset:offset + size], flag)
    return entries


def make_container(entries, key_stream):
    """entries: (name, plain bytes, cipher flag) in order."""
    start = 11 + 265 * len(entries)
    records = body = b""
    for name, data, flag in entries:
        stored = bytes(a ^ b for a, b in zip(data, key_stream)) if flag else data
        records += name.upper().ljust(256, b"\0") + struct.pack("<IIB", start + len(body), len(stored), flag)
        body += stored
    return b"fMix\x01" + struct.pack("<HI", len(entries), start + len(body)) + records + body


def write_program(folder, data):
    path = os.path.join(folder, "standalone")
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, 0o755)
    os.makedirs(os.path.join(folder, "tmp"), exist_ok=True)


def damaged_standalone(cut):
    """A stand-alone program whose container is cut: cut(container) is how
    many of its bytes are kept."""
    def prepare(folder, runtime):
        data, start = build_standalone(folder, runtime, 'println(load("data.txt"))\n', {"data.txt": b"payload"})
        write_program(folder, data[:start + cut(data[start:])])
    return prepare


def standalone_with_hostile_names(folder, runtime):
    data, start = build_standalone(folder, runtime, "x = 1\n", {"zeros.bin": bytes(4096)})
    key_stream = container_entries(data[start:])[b"ZEROS.BIN"][0]
    code = vel('println(load("ok.txt"))\nprintln(exists("../evil.txt"))\nprintln(exists("evil.txt"))\n')
    with open(os.path.join(folder, "p.vel"), "wb") as f:
        f.write(code)
    subprocess.run([runtime, "p.vel", "-cs"], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, "p.cvl"), "rb") as f:
        compiled = f.read()
    os.remove(os.path.join(folder, "p.vel"))
    os.remove(os.path.join(folder, "p.cvl"))
    absolute = os.path.join(folder, "evil.txt").encode()
    names = [b"../evil.txt", b"..\\evil.txt", b"sub/evil.txt", absolute, b"..", b"TEMP.tmp", b"ok.txt"]
    entries = [(b"Velloc.cvl", compiled, 1), (b"PackedFiles.pfl", b"\r\n".join(names) + b"\r\n", 1)]
    entries += [(name, b"evil", 1) for name in names[:-1]] + [(b"ok.txt", b"good", 1)]
    write_program(folder, data[:start] + make_container(entries, key_stream))


def nothing_left(folder):
    """After a stand-alone run: the temporary directory is empty and no file
    named evil.txt was written anywhere in the case's folder."""
    failures = []
    left = os.listdir(os.path.join(folder, "tmp"))
    if left:
        failures.append("left in the temporary directory: %s" % left)
    for top, _, names in os.walk(folder):
        if "evil.txt" in names:
            failures.append("written: %s" % os.path.join(top, "evil.txt"))
    return failures


def container_format_error():
    # The message names the copy of the container in the private folder.
    return (re.escape(b'"') + b"[^\"]*/tmp/velloc-[^/\"]+/temp\\.tmp" + re.escape(b'"') +
            re.escape(sjis("は、TFileMixHeaderでは形式が違うため読めません。") + CRLF))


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
    # Values that outgrow the memory limit.
    Case("text_doubled_until_memory_runs_out",
         {"main.vel": vel('s = "x"\nwhile (1) {\n  s = s + s\n}\n')},
         ["main.vel", "-c"], OUT_OF_MEMORY, code=1, memory_mb=500),
    Case("array_of_two_billion_elements",
         {"main.vel": vel('a = ""\nalloc(a, 2000000000)\nprintln(count(a))\n')},
         ["main.vel", "-c"], OUT_OF_MEMORY, code=1, memory_mb=500),
    Case("hash_of_growing_values",
         {"main.vel": vel('v = "x"\ni = 0\nwhile (1) {\n  h["k" + i] = v\n  v = v + v\n  i = i + 1\n}\n')},
         ["main.vel", "-c"], OUT_OF_MEMORY, code=1, memory_mb=500),
    # Sources beyond what a person writes.
    Case("ten_thousand_nested_parentheses",
         {"main.vel": b"x = " + b"(" * 10000 + b"1" + b")" * 10000 + b"\r\nprintln(x)\r\n"},
         ["main.vel", "-c"], too_deep_at(1), code=2),
    Case("ten_thousand_nested_blocks",
         {"main.vel": b"if (1) {\r\n" * 10000 + b"x = 1\r\n" + b"}\r\n" * 10000},
         ["main.vel", "-c"], too_deep_at(125), code=2),
    Case("four_megabyte_source_line",
         {"main.vel": b'x = "' + b"a" * (4 << 20) + b'"\r\nprintln(bytelength(x))\r\n'},
         ["main.vel", "-c"], b"4194304\r\n"),
    # Patterns whose backtracking explodes: the match limit ends them.
    Case("catastrophic_pattern",
         {"main.vel": vel('println(rematch("' + "a" * 40 + '!", "m/(a+)+$/"))\nprintln("not reached")\n')},
         ["main.vel", "-c"], runtime_error_at(11), code=3, stderr=MATCH_LIMIT),
    Case("catastrophic_substitution",
         {"main.vel": vel('println(rereplace("' + "a" * 40 + '!", "s/(a*)*$/x/"))\nprintln("not reached")\n')},
         ["main.vel", "-c"], runtime_error_at(11), code=3, stderr=MATCH_LIMIT),
    # Stand-alone programs whose container is cut short: the host's message,
    # exit code 1, and nothing left in the temporary directory.
] + [
    Case("container_cut_" + where, {}, [], None, code=1, stdout_pattern=container_format_error(),
         prepare=damaged_standalone(cut), program="standalone", check=nothing_left)
    for where, cut in [("in_its_header", lambda c: 5),
                       ("in_its_directory", lambda c: 11 + 265 + 100),
                       ("in_its_data", lambda c: 11 + 265 * struct.unpack("<H", c[5:7])[0] + 3),
                       ("before_its_last_byte", lambda c: len(c) - 1)]
] + [
    # Packed names that try to leave the private folder are not extracted; the
    # safe one is.
    Case("container_names_leaving_the_private_folder", {}, [], b"good\r\n0\r\n0\r\n",
         prepare=standalone_with_hostile_names, program="standalone", check=nothing_left),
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
        case.prepare(folder, runtime)

    def limit():
        if case.memory_mb:
            size = case.memory_mb * 1024 * 1024
            resource.setrlimit(resource.RLIMIT_AS, (size, size))

    environment = dict(os.environ)
    environment["VELLOC_DEBUG"] = "errors"
    environment["TMPDIR"] = os.path.join(folder, "tmp")
    program = os.path.join(folder, case.program) if case.program else runtime
    try:
        done = subprocess.run([program] + case.args, cwd=folder, stdin=subprocess.DEVNULL,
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
    if case.check:
        failures += case.check(folder)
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
