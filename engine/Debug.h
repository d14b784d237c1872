// The debug switch, in one place: the environment variable VELLOC_DEBUG holds
// comma-separated words.
//   errors  write each run-time error's message (and a host failure's) to
//           standard error, followed by CR LF
//   trace   write each executed line, with its line number, to standard error
//   dump    write the code list to standard error when the interpreter starts
//   plain   run every line the general way: no fused groups, no numeric plans
//           and no other shortcut of the run loop (the results are the same;
//           tests compare the two)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloc::Debug {

enum Flag : unsigned { Errors = 1, Trace = 2, Dump = 4, Plain = 8 };

bool Enabled(Flag flag);
void TraceLine(int64_t line, const std::string& text);
void DumpCode(const std::vector<std::string>& code);

} // namespace velloc::Debug
