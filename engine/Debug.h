// The debug switch, in one place: the environment variable VELLOC_DEBUG holds
// comma-separated words.
//   errors  write each run-time error's message (and a host failure's) to
//           standard error, followed by CR LF
//   trace   write each executed line, with its line number, to standard error
//   dump    write the code list to standard error when the interpreter starts
//   plain   run every line the general way, the reference the shortcuts are
//           compared with (the results are the same; tests compare the two).
//           It switches off, in the interpreter:
//             - the fused groups (exp+arg, exp+arg+gvr/lvr/jmp, arg+gvr/lvr,
//               exp+arg:return with the closing line, an assignment with
//               the loop's jump back after it, the prm lines after a
//               function's or a method's call, bound by position into the
//               names of the new frame's list laid out at once, the start of
//               each foreach round, a call's one-word (or numeric) arguments
//               parked on %sys% and taken back, and put straight into the
//               places of the frame of a user function called next, a call's
//               result parked and taken back for its assignment);
//             - the numeric plans (an "x = x op e" plan run into x's value
//               in place included) and the in-place "x = x + ..." append
//               chain;
//             - the single-word reading of exp lines and ExpandStr's shortcuts
//               (one word, one element), and the general evaluator's own
//               single-word and "a b op" shapes: every item goes through the
//               evaluation stack;
//             - the lookup caches of words and assignment targets (the place
//               found in the current list included), the cached
//               command or function of a cmd line, the member found by a
//               member call line and the return target of an arg:return line
//               (each resolved anew every time);
//             - the number-range test that lets the collector skip a variable;
//             - blocks run in the frame they were entered in until they
//               declare a name: every block gets a frame of its own;
//             - the stored forms of array and hash elements: an element
//               written stores its text (not the number or the value it was
//               written as; a hash element the text line "key=value") and an
//               element read is a new text;
//             - a hash write taking the place its key was just read from
//               (h[w] = h[w] + 1): every write looks its key up.
//           Values keep their own forms (a number once read, the line list of
//           an array): they are the representation of a value, not a
//           shortcut of the run loop.
//           The quick 15-digit rounding, formatting and reading of numbers
//           stay on too: they give the exact result bit for bit wherever they
//           answer (the FifteenDigits and ReadNumber unit tests and
//           tools/round-check compare them with the C library's printing and
//           reading) and leave the rest to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloc::Debug {

enum Flag : unsigned { Errors = 1, Trace = 2, Dump = 4, Plain = 8 };

// The flags of VELLOC_DEBUG, read once.
unsigned ReadFlags();
inline bool Enabled(Flag flag) {
    static const unsigned flags = ReadFlags();
    return (flags & flag) != 0;
}
void TraceLine(int64_t line, const std::string& text);
void DumpCode(const std::vector<std::string>& code);

} // namespace velloc::Debug
