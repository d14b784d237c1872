#!/usr/bin/env python3
"""Installs the build into a temporary prefix with `cmake --install`, checks
that the programs, the manual, the MIME definitions and the icons are there,
and runs the installed ConsoleVelloc on an example, on --help and --version,
and as a stand-alone program built by it.

usage: install_test.py BUILD_DIR SOURCE_DIR
"""

import os
import subprocess
import sys
import tempfile


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, timeout=120, **kwargs)


def main():
    build, source = sys.argv[1], sys.argv[2]
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory(prefix="velloc-install-") as prefix:
        done = run(["cmake", "--install", build, "--prefix", prefix])
        if done.returncode != 0:
            print("cmake --install failed:\n" + done.stdout.decode() + done.stderr.decode())
            return 1
        runtime = os.path.join(prefix, "bin", "ConsoleVelloc")
        for path in ["bin/ConsoleVelloc",
                     "share/doc/velloc/manual/index.html",
                     "share/doc/velloc/manual/commands/additions.html",
                     "share/mime/packages/velloc.xml",
                     "share/icons/hicolor/scalable/apps/velloc.svg",
                     "share/icons/hicolor/scalable/mimetypes/text-x-velloc.svg",
                     "share/icons/hicolor/scalable/mimetypes/application-x-velloc-compiled.svg"]:
            check(os.path.isfile(os.path.join(prefix, path)), "not installed: " + path)
        check(os.access(runtime, os.X_OK), "the installed ConsoleVelloc is not executable")
        mime = open(os.path.join(prefix, "share/mime/packages/velloc.xml"), encoding="utf-8").read()
        check('<glob pattern="*.vel"/>' in mime and '<glob pattern="*.cvl"/>' in mime,
              "the MIME definitions do not name both file types")

        with tempfile.TemporaryDirectory(prefix="velloc-installed-run-") as work:
            # The example runs from another folder with the installed runtime.
            example = os.path.join(source, "examples", "hello.vel")
            expected = open(os.path.join(source, "examples", "hello.out"), "rb").read()
            done = run([runtime, example, "-c"], cwd=work)
            check(done.returncode == 0 and done.stdout == expected and done.stderr == b"",
                  "the installed runtime printed %r (exit %d) for hello.vel" % (done.stdout, done.returncode))

            done = run([runtime, "--help"], cwd=work)
            help_text = done.stdout.decode("cp932")
            check(done.returncode == 0, "--help exit code %d" % done.returncode)
            for word in ["ConsoleVelloc", "-ce", "--version", "VELLOC_ENCODING", "終了コード", "2 コンパイル", "3 実行時エラー"]:
                check(word in help_text, "--help does not mention %r" % word)
            done = run([runtime, "--version"], cwd=work)
            check(done.returncode == 0 and done.stdout.startswith(b"ConsoleVelloc ") and done.stdout.endswith(b"\r\n"),
                  "--version printed %r" % done.stdout)

            # A stand-alone program takes every argument as the script's,
            # the runtime's own options included.
            program = os.path.join(work, "echo.vel")
            with open(program, "wb") as f:
                f.write(b'foreach (args(); a) {\r\n    println("<" + a + ">")\r\n}\r\nexit(count(args()))\r\n')
            done = run([runtime, "echo.vel", "-ce", "echo"], cwd=work)
            check(done.returncode == 0 and os.access(os.path.join(work, "echo"), os.X_OK),
                  "building a stand-alone program failed: %r" % done.stdout)
            done = run([os.path.join(work, "echo"), "--help", "-c", "x y"], cwd=work)
            check(done.stdout == b"<--help>\r\n<-c>\r\n<x y>\r\n" and done.returncode == 3,
                  "the stand-alone program printed %r (exit %d)" % (done.stdout, done.returncode))
            done = run([os.path.join(work, "echo")], cwd=work)
            check(done.stdout == b"" and done.returncode == 0,
                  "the stand-alone program without arguments printed %r (exit %d)" % (done.stdout, done.returncode))

            # -ce on a source that does not compile writes nothing and exits with 2.
            with open(os.path.join(work, "broken.vel"), "wb") as f:
                f.write(b'println("a"\r\nfrobnicate(1)\r\n')
            done = run([runtime, "broken.vel", "-ce", "broken"], cwd=work)
            check(done.returncode == 2, "-ce on a broken source exited with %d" % done.returncode)
            check(not os.path.exists(os.path.join(work, "broken")) and not os.path.exists(os.path.join(work, "broken.cvl")),
                  "-ce on a broken source wrote a file")
            done = run([runtime, "broken.vel", "-co"], cwd=work)
            check(done.returncode == 2 and done.stdout.startswith("エラー".encode("cp932")),
                  "-co on a broken source: exit %d, %r" % (done.returncode, done.stdout))

            # A run-time error of a compiled program names the .cvl file and
            # its code-list line (from 1) when there is no source map.
            with open(os.path.join(work, "fail.vel"), "wb") as f:
                f.write(b'x = 1\r\nprintln(x / 0)\r\n')
            run([runtime, "fail.vel", "-cs"], cwd=work)
            env = {k: v for k, v in os.environ.items() if not k.startswith("VELLOC_")}
            done = run([runtime, "fail.cvl"], cwd=work, env=env)
            check(done.returncode == 3, "a run-time error exited with %d" % done.returncode)
            check(done.stdout == "4 行目で例外発生\r\n".encode("cp932"), "stdout %r" % done.stdout)
            check(done.stderr == "fail.cvl:5: SystemError: in ExpandStr[`/`] 0による除算\r\n".encode("cp932"),
                  "stderr %r" % done.stderr)
            done = run([runtime, "fail.vel", "-co"], cwd=work, env=env)
            check(done.stderr == "fail.vel:2: SystemError: in ExpandStr[`/`] 0による除算\r\n".encode("cp932"),
                  "stderr after -co %r" % done.stderr)

    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
