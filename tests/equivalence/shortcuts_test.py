#!/usr/bin/env python3
"""The run loop's shortcuts against the general way.

Writes random programs (a fixed seed, so every run writes the same ones) and
runs each one three times with VELLOC_DEBUG=errors: as it is, with "plain"
added (no fused group, numeric plan, in-place append, evaluator shortcut or
cache of the interpreter), and compiled with the optimizer ("-co"). The first
two must end with the same status and write the same bytes to standard output
and standard error; the optimized run must too, but for the line number of a
run-time error (the optimizer shortens the code list).

The comparison only proves something when the programs run, so the test is
strict about how they end:
  - every run ends with status 0, or with status 3 after one of the run-time
    errors the generator makes on purpose (a division or remainder by zero),
    with the report of the failing line as the last line of standard output;
    any other status, a signal, or a compile diagnostic fails the program;
  - each program prints a marker as its last line, and most programs (at
    least MIN_FINISHED) must reach it;
  - the optimizer may refuse a program (a constant division by zero: status 2,
    nothing run), but only a few (at most MAX_REFUSED).

The programs mix the shapes the shortcuts take and the ways a cache goes
stale: whole numbers and fractions, elements of arrays and hashes as operands
(often two in one expression), "x = x + ..." chains that add numbers and join
texts, "$" hexadecimal texts in variables, numeric texts, loops and foreach
rounds, block variables that hide outer ones, names a command's var parameter
makes inside a block, globals first assigned inside a call, functions that
read their caller's locals, names created in inner frames, returns from inside
blocks and loops at any depth of recursion, var parameters passed on through
up to three calls, code blocks run
by "call" (from the main program, loops and functions), and method calls in
loops whose receiver changes class from round to round.

Usage: shortcuts_test.py --runtime PATH [--programs N] [--seed S] [--keep DIR]
"""

import argparse
import os
import re
import random
import subprocess
import sys
import tempfile

# Operands that read as numbers: mostly whole, some fractions and numeric
# texts, a few large ones.
WHOLE = ["0", "1", "2", "3", "5", "7", "12", "-1", "-4", "100"]
OTHER_NUMBERS = ["0.5", "2.25", "-3.75", "1e3", "2147483647", "999999999999999", "1000000000000000",
                 '"5"', '" 5"', '"5 "', '"3.0"', '"007"', '"-0"']
# "$" texts: a variable holding one reads as a 32-bit hexadecimal number.
HEX = ['"$10"', '"$1F"', '"$ff"', '"$7FFFFFFF"', '"$FFFFFFFF"', '"$"', '"$zz"']
# Texts that are no numbers: they only meet "+" chains and comparisons.
TEXTS = ['"abc"', '""', '"x"', '"12abc"', '"$1F"', '"A b"']
# Variables that always read as numbers (they may hold "$" texts).
NUMERIC = ["a", "b", "c", "d"]
# Variables that hold numbers or texts.
MIXED = ["s", "t"]
ARRAY_SIZE = 5
KEYS = ["k", "K", "x", "y"]
# Division and remainder by zero end a run: they come less often.
OPERATORS = ["+", "-", "*", "==", "!=", "<", "<=", ">", ">="] * 3 + ["~", "/", "%"]
TEXT_OPERATORS = ["+", "+", "+", "==", "!=", "<", ">="]
MARKER = "<<end of program>>"
ERROR_LINE = re.compile(rb"\d+ " + re.escape("行目で例外発生".encode("cp932")) + rb"\r\n\Z")
# The run-time errors the generator makes on purpose; any other message is a
# fault of the runtime or of the generator.
EXPECTED_ERRORS = [("SystemError: in ExpandStr[`%s`] 0による除算\r\n" % op).encode("cp932") for op in "/%"]
REFUSED_STATUS = 2  # a failed compile or optimize
RUNTIME_ERROR_STATUS = 3
MIN_FINISHED = 0.6
MAX_REFUSED = 0.1


class Writer:
    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        self.functions = []
        self.depth = 0
        # Where the elements of an expression come from: one array, one
        # hash, or both mixed (each element reads its own subscripts, also
        # across parentheses, so a mix must read each from its own variable).
        self.family = "arr"

    def line(self, text):
        self.lines.append("  " * self.depth + text)

    def fresh(self, prefix):
        return "%s%d" % (prefix, len(self.lines))

    def element(self, extra_subscripts=()):
        rng = self.rng
        family = self.family if self.family != "mix" else rng.choice(["arr", "h"])
        if family == "arr":
            choices = [str(i) for i in range(ARRAY_SIZE)] + list(extra_subscripts)
            return "arr[%s]" % rng.choice(choices)
        return 'h["%s"]' % rng.choice(KEYS)

    def operand(self, extra=(), counters=()):
        """A word that reads as a number."""
        rng = self.rng
        r = rng.random()
        if r < 0.35:
            return rng.choice(NUMERIC + list(extra) + list(counters))
        if r < 0.65:
            return self.element(counters)
        if r < 0.9:
            return rng.choice(WHOLE)
        return rng.choice(OTHER_NUMBERS)

    def divisor(self, extra, counters):
        # Mostly a constant that is not zero, so that few runs end early.
        if self.rng.random() < 0.8:
            return self.rng.choice(["2", "3", "7", "-4", "0.5", '"5"'])
        return self.operand(extra, counters)

    def expression(self, size, extra=(), counters=()):
        """An expression over numbers."""
        self.family = self.rng.choice(["arr", "arr", "mix", "h"])
        return self.subexpression(size, extra, counters)

    def subexpression(self, size, extra=(), counters=()):
        rng = self.rng
        if size <= 1:
            if rng.random() < 0.08:
                return "-%s" % self.operand(extra, counters)  # unary minus
            return self.operand(extra, counters)
        left = rng.randrange(1, size)
        op = rng.choice(OPERATORS)
        if op in ("/", "%"):
            return "(%s %s %s)" % (self.subexpression(left, extra, counters), op, self.divisor(extra, counters))
        return "(%s %s %s)" % (self.subexpression(left, extra, counters), op,
                               self.subexpression(size - left, extra, counters))

    def plain_expression(self, size, extra=(), counters=()):
        """An expression over names and numbers, without elements."""
        rng = self.rng
        if size <= 1:
            return rng.choice(NUMERIC + list(extra) + list(counters) + WHOLE + ["0.5", "2.25", "-3.75"])
        left = rng.randrange(1, size)
        return "(%s %s %s)" % (self.plain_expression(left, extra, counters), rng.choice(["+", "-", "*"]),
                               self.plain_expression(size - left, extra, counters))

    def text_word(self, extra=(), counters=(), avoid=None):
        """A word for a "+" chain: a name (never avoid) or a constant."""
        rng = self.rng
        r = rng.random()
        if r < 0.5:
            names = [n for n in NUMERIC + MIXED + list(extra) + list(counters) if n != avoid]
            return rng.choice(names)
        if r < 0.75:
            return rng.choice(TEXTS)
        return rng.choice(WHOLE + ['"5"', "0.5"])

    # --- statements ---------------------------------------------------------

    def assign_number(self, extra, counters):
        rng = self.rng
        r = rng.random()
        self.family = rng.choice(["arr", "arr", "arr", "h"])
        if r < 0.5:
            target = rng.choice(NUMERIC)
        else:
            target = self.element()
        if r < 0.1:
            value = rng.choice(HEX)
        elif r < 0.25:
            # x = x op (e) over names and numbers, which runs into x's value
            # in place once x holds a fraction (a loop repeats it).
            op = rng.choice(["+", "-", "*", "/"])
            if op == "/":
                right = self.divisor(extra, counters)
            else:
                right = self.plain_expression(rng.randrange(1, 4), extra, counters)
            value = "%s %s (%s)" % (target, op, right)
        elif r > 0.9:
            # Two elements in one expression: the plan must give each its own subscript.
            value = "%s %s %s" % (self.element(counters), rng.choice(["-", "<", "*", "+", ">="]),
                                  self.element(counters))
        else:
            value = self.expression(rng.randrange(1, 5), extra, counters)
        self.line("%s = %s" % (target, value))
        self.line("println(%s)" % target)

    def chain(self, extra, counters):
        """x = x + w + w ...: numbers add, texts join, "$" texts read as numbers."""
        rng = self.rng
        target = rng.choice(MIXED + NUMERIC if rng.random() < 0.3 else MIXED)
        numeric_only = target in NUMERIC
        if rng.random() < 0.35:
            start = rng.choice(WHOLE + HEX + ['"5"', "0.5"] + ([] if numeric_only else TEXTS))
            self.line("%s = %s" % (target, start))
        words = []
        for _ in range(rng.randrange(1, 4)):
            if numeric_only:
                words.append(rng.choice([n for n in NUMERIC if n != target] + WHOLE))
            else:
                words.append(self.text_word(extra, counters, avoid=target))
        self.line("%s = %s + %s" % (target, target, " + ".join(words)))
        self.line('println("[" + %s + "]")' % target)

    def compare_texts(self, extra, counters):
        rng = self.rng
        left = rng.choice(MIXED)
        right = self.text_word(extra, counters)
        self.line("println(%s %s %s)" % (left, rng.choice(TEXT_OPERATORS[1:]), right))

    def block(self, budget, extra, counters):
        rng = self.rng
        name = rng.choice(NUMERIC)
        self.line("if (%s) {" % self.expression(rng.randrange(1, 3), extra, counters))
        self.depth += 1
        if rng.random() < 0.5:
            # Read the outer variable, then hide it: the next read must find
            # the block's own.
            self.line("println(%s)" % name)
            self.line("var %s = %s" % (name, self.expression(2, extra, counters)))
        made = None
        if rng.random() < 0.25:
            # A command with a var parameter makes the name in the block: it
            # is gone after the block (and reads as its own name again).
            made = self.fresh("bn")
            self.line("push(%s, %s)" % (made, self.operand(extra, counters)))
        self.statement(budget - 1, extra, counters)
        self.line("println(%s)" % name)
        if made:
            self.line("println(count(%s))" % made)
        self.depth -= 1
        self.line("}")
        if made:
            self.line('println("[" + %s + "]")' % made)

    def loop(self, budget, extra, counters):
        rng = self.rng
        counter = self.fresh("i")
        self.line("var %s = 0" % counter)
        self.line("while (%s < %d) {" % (counter, rng.randrange(1, 5)))
        self.depth += 1
        if rng.random() < 0.4:
            # The loop's block lives through all rounds: a line that read the
            # outer variable in the first round must find the block's own in
            # the next.
            name = rng.choice(NUMERIC)
            self.line("println(%s)" % name)
            self.line("var %s = %s" % (name, self.expression(2, extra, counters + (counter,))))
        self.statement(budget - 1, extra, counters + (counter,))
        if rng.random() < 0.5:
            self.statement(budget - 1, extra, counters + (counter,))
        self.line("%s = %s + 1" % (counter, counter))
        self.depth -= 1
        self.line("}")

    def foreach(self, budget, extra, counters):
        rng = self.rng
        item = self.fresh("e")
        source = rng.choice(["arr", '"1\\n2\\n2.5\\n4"', 'split("3,1,4,1,5", ",")'])
        self.line("foreach (%s; %s) {" % (source, item))
        self.depth += 1
        if rng.random() < 0.3:
            self.line('if (%s == "2.5") {' % item)
            self.line("  continue")
            self.line("}")
        self.statement(budget - 1, extra + (item,), counters)
        self.depth -= 1
        self.line("}")

    def calls(self, extra, counters):
        rng = self.rng
        r = rng.random()
        if r < 0.3:
            self.line("println(mix(%s, %s))" % (self.expression(2, extra, counters),
                                                 self.expression(2, extra, counters)))
            self.line("println(%s + made)" % rng.choice(NUMERIC))
        elif r < 0.65:
            # A var parameter, passed on as one through up to three calls.
            target = rng.choice(NUMERIC + MIXED)
            depth = rng.choice(["bump", "bump2", "bump3"])
            self.line("%s(%s, %s)" % (depth, target, self.operand(extra, counters)))
            self.line('println("[" + %s + "]")' % target)
            if rng.random() < 0.4:
                self.line("println(vialocal(%s))" % self.operand(extra, counters))
        else:
            # The callee reads the name from whichever frame holds it.
            value = self.expression(2, extra, counters)
            if rng.random() < 0.5:
                self.line("println(peek(%s))" % value)
            else:
                self.line("println(outer(%s))" % value)
            if rng.random() < 0.4:
                self.line("if (1) {")
                self.line("  var cl = %s" % self.operand(extra, counters))
                self.line("  println(peek(%s))" % self.operand(extra, counters))
                self.line("}")
            if rng.random() < 0.4:
                # Returns from inside blocks and loops, at any depth of recursion.
                self.line("println(early(%s, %s))" % (rng.choice(["0", "1", "2", "4", "7"]),
                                                       self.operand(extra, counters)))

    def global_in_call(self, extra, counters):
        """A global whose first assignment is made by a call, read before and after."""
        name = self.fresh("g")
        maker = "mk" + name
        self.functions.append("function %s(v) {\n  %s = v\n  return %s * 2\n}\n" % (maker, name, name))
        counter = self.fresh("r")
        self.line("var %s = 0" % counter)
        self.line("while (%s < 2) {" % counter)
        self.line('  println(%s + "|")' % name)
        self.line("  println(%s(%s + %s))" % (maker, counter, self.operand(extra, counters)))
        self.line("  %s = %s + 1" % (counter, counter))
        self.line("}")
        self.line("println(%s + %s)" % (name, self.operand(extra, counters)))

    def code_block(self, extra, counters):
        rng = self.rng
        r = rng.random()
        if r < 0.4:
            self.line("blk.call()")
        elif r < 0.7:
            self.line("println(runblk(%s))" % self.operand(extra, counters))
        else:
            counter = self.fresh("q")
            self.line("var %s = 0" % counter)
            self.line("while (%s < 3) {" % counter)
            self.line("  blk.call()")
            self.line("  %s = %s + 1" % (counter, counter))
            self.line("}")
        self.line("println(made)")

    def methods(self, extra, counters):
        rng = self.rng
        if rng.random() < 0.4:
            # o is a global: a block's variable naming an object would free
            # it when the block ends.
            for _ in range(2):
                self.line("o = %s" % rng.choice(["one", "two", "three"]))
                self.line("println(o.value(%s))" % self.operand(extra, counters))
            return
        # The same call line meets objects of different classes round by round.
        counter = self.fresh("m")
        self.line("var %s = 0" % counter)
        self.line("while (%s < %d) {" % (counter, rng.randrange(2, 6)))
        self.line("  o = %s" % rng.choice(["one", "two", "three"]))
        self.line("  if (%s %% 3 == 1) {" % counter)
        self.line("    o = %s" % rng.choice(["one", "two", "three"]))
        self.line("  }")
        self.line("  if (%s %% 3 == 2) {" % counter)
        self.line("    o = %s" % rng.choice(["one", "two", "three"]))
        self.line("  }")
        self.line("  println(o.value(%s))" % self.operand(extra, counters + (counter,)))
        self.line("  %s = %s + 1" % (counter, counter))
        self.line("}")

    def statement(self, budget, extra=(), counters=()):
        r = self.rng.random()
        if budget <= 0 or r < 0.24:
            self.assign_number(extra, counters)
        elif r < 0.36:
            self.chain(extra, counters)
        elif r < 0.40:
            self.compare_texts(extra, counters)
        elif r < 0.49:
            self.block(budget, extra, counters)
        elif r < 0.59:
            self.loop(budget, extra, counters)
        elif r < 0.66:
            self.foreach(budget, extra, counters)
        elif r < 0.78:
            self.calls(extra, counters)
        elif r < 0.83:
            self.global_in_call(extra, counters)
        elif r < 0.90:
            self.code_block(extra, counters)
        else:
            self.methods(extra, counters)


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
function bump2(var v, w) {
  bump(v, w)
  v = v + 1
}
function bump3(var v, w) {
  bump2(v, w * 2)
}
function vialocal(x) {
  var loc = x
  bump3(loc, 3)
  return loc
}
function peek(p) {
  return p + cl
}
function outer(x) {
  var cl = x * 3
  return peek(x) + cl
}
function early(n, x) {
  var k = 0
  while (k < 5) {
    if (k == n) {
      if (x > 3) {
        return k * 10 + cl + early(n - 1, x - 2)
      }
      return k + x
    }
    if (k > 2) {
      var late = k * 100
    }
    k = k + 1
  }
  return late + cl
}
function runblk(x) {
  var cl = x
  blk.call()
  return cl + made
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
class Third(Other) {
  constructor create(x) {
    k = x + 100
  }
}
"""

SETUP = """var made = 0
var cl = 1
var blk = {
  made = made + cl
  var inblk = made % 1000
  println(inblk)
}
var arr = [5, 3, 10, -2, 7]
var h = ""
h["k"] = 3
h["x"] = 4
h["y"] = -6
var a = 1
var b = "2"
var c = 0.25
var d = "$10"
var s = 1
var t = "x"
var one = Base.create(4)
var two = Other.create(9)
var three = Third.create(1)
var o = one
println(fact(12))
"""


def write_program(rng):
    w = Writer(rng)
    for _ in range(rng.randrange(6, 14)):
        w.statement(3)
    return (PRELUDE + "".join(w.functions) + SETUP + "\n".join(w.lines) +
            '\nprintln(arr)\nprintln(h)\nprintln("%s")\n' % MARKER)


def run(runtime, path, plain, optimize=False):
    env = dict(os.environ)
    env["VELLOC_DEBUG"] = "errors,plain" if plain else "errors"
    try:
        proc = subprocess.run([runtime, path, "-co" if optimize else "-c"], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=60)
    except subprocess.TimeoutExpired:
        return None
    return proc.returncode, proc.stdout, proc.stderr


def without_error_line(outcome):
    return outcome[0], ERROR_LINE.sub(b"N\r\n", outcome[1]), outcome[2]


def ending_fault(outcome):
    """Why a run did not end as a generated program may end, or None."""
    if outcome is None:
        return "did not end within 60 s"
    status, out, err = outcome
    if status < 0:
        return "killed by signal %d" % -status
    if status == REFUSED_STATUS:
        return "refused by the compiler (status 2): %r" % out[-200:]
    if status == 0:
        if err:
            return "status 0 with standard error %r" % err[-200:]
        return None
    if status == RUNTIME_ERROR_STATUS:
        if not ERROR_LINE.search(out):
            return "status 3 without the report of the failing line: %r" % out[-200:]
        if err not in EXPECTED_ERRORS:
            return "a run-time error the programs do not make on purpose: %r" % err[-200:]
        return None
    return "status %d" % status


def finished(outcome):
    return outcome is not None and outcome[0] == 0 and outcome[1].endswith(MARKER.encode() + b"\r\n")


def show(outcome):
    if outcome is None:
        return "no ending (time limit)"
    return "status %d, stdout ...%r, stderr %r" % (outcome[0], outcome[1][-300:], outcome[2][-200:])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runtime", required=True)
    parser.add_argument("--programs", type=int, default=150)
    parser.add_argument("--seed", type=int, default=20261213)
    parser.add_argument("--keep", help="folder where programs that fail are kept (default: the temporary folder)")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    keep = args.keep or tempfile.gettempdir()
    os.makedirs(keep, exist_ok=True)
    failures = refused = done = 0
    with tempfile.TemporaryDirectory(prefix="velloc-shortcuts-") as folder:
        for n in range(args.programs):
            source = write_program(rng)
            path = os.path.join(folder, "p%d.vel" % n)
            with open(path, "w", newline="\r\n") as f:
                f.write(source)
            fast = run(args.runtime, path, False)
            plain = run(args.runtime, path, True)
            folded = run(args.runtime, path, False, optimize=True)
            problems = []
            for name, outcome in (("with shortcuts", fast), ("plain", plain)):
                fault = ending_fault(outcome)
                if fault:
                    problems.append("%s: %s" % (name, fault))
            if folded is not None and folded[0] == REFUSED_STATUS and not folded[1] and folded[2]:
                refused += 1  # the optimizer's diagnostic; nothing ran
            else:
                fault = ending_fault(folded)
                if fault:
                    problems.append("optimized: %s" % fault)
                elif plain is not None and without_error_line(folded) != without_error_line(plain):
                    problems.append("optimized differs from plain")
            if fast != plain:
                problems.append("with shortcuts differs from plain")
            if finished(plain):
                done += 1
            if problems:
                failures += 1
                kept = os.path.join(keep, "velloc-shortcuts-p%d.vel" % n)
                with open(kept, "w", newline="\r\n") as f:
                    f.write(source)
                print("FAIL program %d (kept as %s): %s" % (n, kept, "; ".join(problems)))
                print("  with shortcuts: %s" % show(fast))
                print("  plain:          %s" % show(plain))
                print("  optimized:      %s" % show(folded))
    print("%d programs, %d failed, %d reached their last line, %d refused by the optimizer"
          % (args.programs, failures, done, refused))
    status = 1 if failures else 0
    if done < MIN_FINISHED * args.programs:
        print("FAIL: fewer than %d %% of the programs reached their last line: the comparison would prove little"
              % (MIN_FINISHED * 100))
        status = 1
    if refused > MAX_REFUSED * args.programs:
        print("FAIL: more than %d %% of the programs refused by the optimizer" % (MAX_REFUSED * 100))
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
