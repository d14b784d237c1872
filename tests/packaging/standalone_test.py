#!/usr/bin/env python3
"""End-to-end test of stand-alone programs: ConsoleVelloc builds a program
with two packed files (-ce), the source, the compiled program and the packed
files are removed, and the built program runs from another folder. It must
print the packed files' contents through load, exit with 0, and leave nothing
behind in its temporary directory.

usage: standalone_test.py path/to/ConsoleVelloc
"""

import os
import stat
import subprocess
import sys
import tempfile

# load finds the packed files by name without regard to case, also when the
# current folder has a file of the same name.
SOURCE = (
    'println(load("data.txt"))\r\n'
    'println(load("NOTES.TXT"))\r\n'
    'println(exists("data.txt"))\r\n'
)
DATA = b"first packed file \x82\xa0\x82\xa2"  # CP932 bytes are kept as they are
NOTES = b"second\r\nwith two lines"
EXPECTED = DATA + b"\r\n" + NOTES + b"\r\n" + b"1\r\n"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(args, cwd, env):
    return subprocess.run(args, cwd=cwd, env=env, capture_output=True, timeout=20)


def main():
    runtime = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="velloc-standalone-") as work:
        source_dir = os.path.join(work, "source")
        run_dir = os.path.join(work, "elsewhere")
        tmp_dir = os.path.join(work, "tmp")
        for d in (source_dir, os.path.join(source_dir, "files"), os.path.join(source_dir, "more"), run_dir, tmp_dir):
            os.makedirs(d)
        with open(os.path.join(source_dir, "prog.vel"), "wb") as f:
            f.write(SOURCE.encode("ascii"))
        with open(os.path.join(source_dir, "files", "data.txt"), "wb") as f:
            f.write(DATA)
        with open(os.path.join(source_dir, "more", "Notes.txt"), "wb") as f:
            f.write(NOTES)
        env = dict(os.environ, TMPDIR=tmp_dir)
        env.pop("VELLOC_DEBUG", None)

        # Output relative to the current folder, and absolute.
        outputs = [("prog.bin", os.path.join(source_dir, "prog.bin")),
                   (os.path.join(work, "abs.bin"), os.path.join(work, "abs.bin"))]
        for output, written in outputs:
            built = run([runtime, "prog.vel", "-coe", output, "files/data.txt", "more/Notes.txt"], source_dir, env)
            if built.returncode != 0 or built.stdout != b"":
                fail("building %s: exit %d, output %r" % (output, built.returncode, built.stdout))
            if not os.path.exists(written):
                fail("no executable at " + written)
            if not os.stat(written).st_mode & stat.S_IXUSR:
                fail(written + " is not executable")
            if os.path.getsize(written) <= os.path.getsize(runtime):
                fail(written + " carries nothing after the runtime")
        if not os.path.exists(os.path.join(source_dir, "prog.cvl")):
            fail("the compiled program was not saved")

        # Without an output name the build says so and fails.
        short = run([runtime, "prog.vel", "-ce"], source_dir, env)
        message = "引数が足りません。\r\n実行形式ファイル作成失敗。\r\n".encode("cp932")
        if short.returncode != 1 or short.stdout != message:
            fail("a build without an output: exit %d, %r" % (short.returncode, short.stdout))

        # A source that does not compile gives no executable (exit code 2, a
        # failed compile).
        with open(os.path.join(source_dir, "bad.vel"), "wb") as f:
            f.write(b"x = )\r\n")
        bad_output = os.path.join(work, "bad-out")
        bad = run([runtime, "bad.vel", "-ce", bad_output], source_dir, env)
        if bad.returncode != 2 or os.path.exists(bad_output):
            fail("a build from a source with errors: exit %d, executable %s" % (
                bad.returncode, "written" if os.path.exists(bad_output) else "not written"))

        # Nothing of the source is needed any more; the folder the program
        # runs in has a file of a packed name that load must not read.
        with open(os.path.join(run_dir, "data.txt"), "wb") as f:
            f.write(b"decoy")
        moved = os.path.join(run_dir, "prog.bin")
        os.rename(os.path.join(source_dir, "prog.bin"), moved)
        for name in ("prog.vel", "prog.cvl", "files/data.txt", "more/Notes.txt"):
            os.remove(os.path.join(source_dir, name))

        for program in (moved, os.path.join(work, "abs.bin")):
            result = run([program], run_dir, env)
            if result.returncode != 0:
                fail("%s exited with %d: %r" % (program, result.returncode, result.stdout))
            if result.stdout != EXPECTED:
                fail("%s printed %r, expected %r" % (program, result.stdout, EXPECTED))
            left = os.listdir(tmp_dir)
            if left:
                fail("%s left %r in its temporary directory" % (program, left))
        if sorted(os.listdir(run_dir)) != ["data.txt", "prog.bin"]:
            fail("the run wrote into its current folder: %r" % os.listdir(run_dir))

    print("ok")


if __name__ == "__main__":
    main()
