// Fuzz target: the interpreter on any code list, in the harmless runtime (see
// FuzzSupport.h) and bounded by the engine's step limit. Whatever the list
// holds, the run must end without a sanitizer report, a leak or an exception
// other than running out of the memory budget.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/FuzzSupport.h"

using namespace velloc::fuzz;

namespace {
// Enough for the seed programs to run their loops for a while. Recursion
// through constructors costs time with the square of its depth (each call
// looks the class name up through every caller's variables), so a larger
// bound lets such inputs run for many seconds under the sanitizers.
constexpr uint64_t kSteps = 5000;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryBudget budget;
    RunBounded(Lines(std::string_view(reinterpret_cast<const char*>(data), size)), kSteps);
    return 0;
}
