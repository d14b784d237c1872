// What the fuzz targets share: a memory budget per input, a runtime whose
// outside-world commands are harmless stand-ins, and a way to run a code list
// to an end whatever it does.
//
// The budget stands for a machine with little memory. Every allocation through
// operator new counts; one larger than kLargestAllocation, or one that would
// take the input's allocations past kInputAllocations in all, throws
// std::bad_alloc as an exhausted machine does. The total counts what was
// allocated, not what is still live, so that it bounds the work an input can
// ask for as well (a loop copying a large text over and over ends early).
// Under AddressSanitizer a failed operator new would end the process with a
// report instead of throwing, so the budget is what makes running out of memory
// testable here: it exercises the same unwinding as a real exhausted machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RuntimeProfile.h"

namespace velloc::fuzz {

inline constexpr size_t kLargestAllocation = size_t{64} << 20;
inline constexpr size_t kInputAllocations = size_t{1} << 30;

// The budget holds while one of these lives (one per input, around the work
// on it); outside, allocations are not counted (libFuzzer's own among them).
class MemoryBudget {
  public:
    MemoryBudget();
    ~MemoryBudget();
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;
    // Whether an allocation of this input has been refused.
    static bool Exhausted();
};

// The console runtime with the outside world replaced: file commands that
// touch the disk (load, save, deletefile, copyfile, movefile, exists,
// isdirectory, isfile, makedir) take their arguments and give the empty text;
// print and println write into a bounded buffer, read and readln give the
// empty text (the end of input); CProcess is a class without members, so its
// creation and every member call is a run-time error; external/import find no
// shared library; run-time errors are counted, not printed.
const RuntimeProfile& HarmlessProfile();

// Runs a code list in the harmless runtime, at most steps lines. Running out
// of the budget and a failure of the host (HostFailure) end the run as they
// end the console runtime; true when the run ended otherwise.
bool RunBounded(std::vector<std::string> codeList, uint64_t steps);

// A byte string's lines, as a code list file is read.
std::vector<std::string> Lines(std::string_view text);

// Ends the process with a finding: the message on standard error, then abort
// (libFuzzer keeps the input that did it).
[[noreturn]] void Finding(const std::string& message);

} // namespace velloc::fuzz
