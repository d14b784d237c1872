#!/usr/bin/env python3
"""The run loop's shortcuts against the general way.

Writes random programs (a fixed seed, so every run writes the same ones) that
mix whole numbers, fractions, texts that do or do not read as numbers, hex
texts, empty values, elements of arrays and hashes, loops, foreach rounds,
function calls with value and var parameters, globals made inside calls, block
variables that hide outer ones, and method calls on objects of two classes.
Each program runs twice: as it is, and with VELLOC_DEBUG=plain, which turns
off the fused groups, the numeric plans, the lookup and member caches and the
other shortcuts. Both runs must print the same bytes and end with the same
status. A third run compiles with the optimizer ("-co"): its constant folding
must not change what the program prints either (but for the line number of a
run-time error, since the optimizer shortens the code list). The optimizer
refuses a list with a constant division by zero, and the console runtime then
runs nothing and ends with status 2; such programs are not compared, and they
must stay rare. The expressions use every
arithmetic operator, "~" and unary minus.

Usage: shortcuts_test.py --runtime PATH [--programs N] [--seed S]
"""

import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

NUMBERS = [
    "0", "1", "-1", "7", "12", "2147483647", "999999999999999", "1000000000000000",
    "0.5", "2.25", "-3.75", "1e3", '"5"', '" 5"', '"5 "', '"3.0"', '"007"', '"-0"',
]
TEXTS = ['"abc"', '""', '"$1F"', '"12abc"']
NAMES = ["a", "b", "c", "d"]
# Division and remainder by zero end a run: they come less often.
OPERATORS = ["+", "-", "*", "==", "!=", "<", "<=", ">", ">="] * 3 + ["/", "%", "~"]
# The optimizer shortens the code list, so a run-time error names another line.
ERROR_LINE = re.compile(rb"\d+ " + re.escape("行目で例外発生".encode("cp932")))


REFUSED_STATUS = 2  # a failed compile or optimize


def without_error_line(outcome):
    return outcome[0], ERROR_LINE.sub(b"N", outcome[1])


class Writer:
    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        self.depth = 0

    def line(self, text):
        self.lines.append("  " * self.depth + text)

    def operand(self, extra=(), texts=True):
        r = self.rng.random()
        choices = NAMES + list(extra)
        if r < 0.45:
            return self.rng.choice(choices)
        if r < 0.55:
            return "arr[%d]" % self.rng.randrange(-1, 5)
        if r < 0.62:
            return 'h["%s"]' % self.rng.choice(["k", "K", "x", "y"])
        if texts and r < 0.7:
            return self.rng.choice(TEXTS)
        return self.rng.choice(NUMBERS)

    def expression(self, size, extra=(), texts=True):
        if size <= 1:
            if not texts and self.rng.random() < 0.1:
                return "-%s" % self.operand(extra, texts)  # unary minus
            return self.operand(extra, texts)
        left = self.rng.randrange(1, size)
        op = self.rng.choice(OPERATORS)
        # Texts that are no numbers only meet "+" and the comparisons, which
        # take them; the other operators would end the run at once.
        texts = texts and op not in ("-", "*", "/", "%", "~")
        return "(%s %s %s)" % (self.expression(left, extra, texts), op, self.expression(size - left, extra, texts))

    def statement(self, budget, extra=()):
        rng = self.rng
        kind = rng.random()
        if kind < 0.35 or budget <= 0:
            # Variables keep numbers (so that the arithmetic on them goes on);
            # elements get texts too.
            if rng.random() < 0.6:
                target, texts = rng.choice(NAMES), False
            else:
                target, texts = rng.choice(["arr[%d]" % rng.randrange(0, 4), 'h["%s"]' % rng.choice("kKxy")]), True
            self.line("%s = %s" % (target, self.expression(rng.randrange(1, 5), extra, texts)))
            self.line("println(%s)" % target)
        elif kind < 0.5:
            name = rng.choice(NAMES)
            self.line("if (%s) {" % self.expression(rng.randrange(1, 3), extra))
            self.depth += 1
            if rng.random() < 0.5:
                # Read the outer variable, then hide it: the next read must
                # find the block's own.
                self.line("println(%s)" % name)
                self.line("var %s = %s" % (name, self.expression(2, extra, False)))
            self.statement(budget - 1, extra)
            self.line("println(%s)" % name)
            self.depth -= 1
            self.line("}")
        elif kind < 0.65:
            counter = "i%d" % len(self.lines)
            self.line("var %s = 0" % counter)
            self.line("while (%s < %d) {" % (counter, rng.randrange(1, 5)))
            self.depth += 1
            if rng.random() < 0.4:
                # The loop's block lives through all rounds: a line that read
                # the outer variable in the first round must find the block's
                # own in the next.
                name = rng.choice(NAMES)
                self.line("println(%s)" % name)
                self.line("var %s = %s" % (name, self.expression(2, extra + (counter,), False)))
            self.statement(budget - 1, extra + (counter,))
            self.line("%s = %s + 1" % (counter, counter))
            self.depth -= 1
            self.line("}")
        elif kind < 0.78:
            item = "e%d" % len(self.lines)
            source = rng.choice(["arr", '"1\\n2\\n2.5\\n\\n4"', 'split("3,1,4,1,5", ",")'])
            self.line("foreach (%s; %s) {" % (source, item))
            self.depth += 1
            if rng.random() < 0.3:
                self.line('if (%s == "2.5") {' % item)
                self.line("  continue")
                self.line("}")
            self.statement(budget - 1, extra + (item,))
            self.depth -= 1
            self.line("}")
        elif kind < 0.9:
            self.line("println(mix(%s, %s))" % (self.expression(2, extra, False), self.expression(2, extra, False)))
            self.line("bump(%s, %s)" % (rng.choice(NAMES), self.operand(extra, False)))
            self.line("println(%s + made)" % rng.choice(NAMES))
        else:
            # o is a global: a block's variable naming an object would free
            # it when the block ends.
            self.line("o = %s" % rng.choice(["one", "two"]))
            self.line("println(o.value(%s))" % self.operand(extra, False))
            self.line("o = %s" % rng.choice(["one", "two"]))
            self.line("println(o.value(%s))" % self.operand(extra, False))


PRELUDE = """function mix(p, q) {
  var r = p
  if (p < q) {
    made = r
    var r = q
    made = made + r
  }
  return r + p * 2
}
function bump(var v, w) {
  v = v + w
}
function fact(n) {
  var f = 1
  if (n > 1) {
    f = n * fact(n - 1)
  }
  return f
}
class Base() {
  field k
  constructor create(x) {
    k = x
  }
  function value(m) {
    k = k + m
    return k * 2
  }
}
class Other(Base) {
  constructor create(x) {
    k = x
  }
  function value(m) {
    return k - m
  }
}
var made = 0
var arr = ""
arr[0] = 5
arr[1] = "2.5"
arr[2] = "abc"
var h = ""
h["k"] = 3
var a = 1
var b = "2"
var c = 0.25
var d = ""
var one = Base.create(4)
var two = Other.create(9)
var o = one
println(fact(12))
"""


def write_program(rng):
    w = Writer(rng)
    for _ in range(rng.randrange(6, 14)):
        w.statement(3)
    return PRELUDE + "\n".join(w.lines) + "\nprintln(arr)\nprintln(h)\n"


def run(runtime, path, plain, optimize=False):
    env = dict(os.environ)
    env.pop("VELLOC_DEBUG", None)
    if plain:
        env["VELLOC_DEBUG"] = "plain"
    proc = subprocess.run([runtime, path, "-co" if optimize else "-c"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=env, timeout=60)
    return proc.returncode, proc.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runtime", required=True)
    parser.add_argument("--programs", type=int, default=150)
    parser.add_argument("--seed", type=int, default=20261213)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    failures = 0
    refused = 0
    with tempfile.TemporaryDirectory(prefix="velloc-shortcuts-") as folder:
        for n in range(args.programs):
            source = write_program(rng)
            path = os.path.join(folder, "p%d.vel" % n)
            with open(path, "w", newline="\r\n") as f:
                f.write(source)
            fast = run(args.runtime, path, False)
            plain = run(args.runtime, path, True)
            folded = run(args.runtime, path, False, optimize=True)
            if folded == (REFUSED_STATUS, b""):
                refused += 1
                folded = plain
            if fast != plain or without_error_line(folded) != without_error_line(plain):
                failures += 1
                kept = os.path.join(tempfile.gettempdir(), "velloc-shortcuts-p%d.vel" % n)
                with open(kept, "w", newline="\r\n") as f:
                    f.write(source)
                print("DIFFERENT program %d (kept as %s): status %d / %d" % (n, kept, fast[0], plain[0]))
                print("  with shortcuts: %r" % fast[1][-300:])
                print("  plain:          %r" % plain[1][-300:])
                print("  optimized:      %r" % folded[1][-300:])
    print("%d programs, %d different, %d refused by the optimizer" % (args.programs, failures, refused))
    if refused * 10 > args.programs:
        print("too many programs refused by the optimizer: the comparison would prove little")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
