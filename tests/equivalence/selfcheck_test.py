#!/usr/bin/env python3
"""The equivalence test (shortcuts_test.py) must fail when the runtime it is
given is broken in a way that agrees with itself, and pass with the real one.

Each row runs shortcuts_test.py on a few programs with a stand-in runtime and
expects it to fail for the reason named (a text its output must contain).

Usage: selfcheck_test.py --runtime PATH
"""

import argparse
import os
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = "20"

# name, a program to use as the runtime or the body of a shell script that
# stands for it (REAL is the real runtime), the reason the test must give
BROKEN = [
    ("/bin/true: prints nothing and succeeds", "/bin/true", "reached their last line"),
    ("dies by a signal", "kill -SEGV $$", "killed by signal 11"),
    ("ends with status 1 after a good run", '"$REAL" "$@"\nexit 1', "status 1"),
    ("writes to standard error only in plain mode",
     '"$REAL" "$@"\nstatus=$?\ncase "$VELLOC_DEBUG" in *plain*) echo extra >&2;; esac\nexit $status',
     "differs from plain"),
    ("stops every program early", 'out=$("$REAL" "$@"; echo x)\nprintf "%s" "${out%%x}" | head -c 300\nexit 0',
     "reached their last line"),
    ("reports a compile diagnostic", "printf '[error]: 1 bad\\r\\n'\nexit 2", "refused by the compiler"),
    ("reports a run-time error the programs do not make",
     "printf '1 %s\\r\\n'\nprintf 'SystemError: other\\r\\n' >&2\nexit 3"
     % "".join("\\%03o" % b for b in "行目で例外発生".encode("cp932")),
     "do not make on purpose"),
]


def run_test(runtime, keep):
    return subprocess.run(
        [sys.executable, os.path.join(HERE, "shortcuts_test.py"), "--runtime", runtime, "--programs", PROGRAMS,
         "--keep", keep],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runtime", required=True)
    args = parser.parse_args()
    real = os.path.abspath(args.runtime)
    failed = 0
    with tempfile.TemporaryDirectory(prefix="velloc-selfcheck-") as folder:
        for n, (name, body, reason) in enumerate(BROKEN):
            script = body
            if not os.path.isabs(body):
                script = os.path.join(folder, "runtime%d" % n)
                with open(script, "w") as f:
                    f.write("#!/bin/sh\nREAL='%s'\n%s\n" % (real, body))
                os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
            done = run_test(script, os.path.join(folder, "kept"))
            output = done.stdout.decode("utf-8", "replace")
            if done.returncode == 0:
                failed += 1
                print("FAIL %s: the equivalence test passed" % name)
            elif reason not in output:
                failed += 1
                print("FAIL %s: the equivalence test failed, but not with %r:\n%s" % (name, reason, output[-2000:]))
            else:
                print("ok   %s: failed with %r" % (name, reason))
        done = run_test(real, os.path.join(folder, "kept"))
        if done.returncode != 0:
            failed += 1
            print("FAIL the real runtime: the equivalence test failed:\n%s" % done.stdout.decode("utf-8", "replace")[-2000:])
        else:
            print("ok   the real runtime passes")
    print("%d passed, %d failed" % (len(BROKEN) + 1 - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
