/*
 * Replaces the global operator new and delete for the whole fuzz program so that a live
 * MemoryBudget can cap what one input allocates, and builds a runtime profile whose file and read
 * commands only take their arguments and give an empty result. While a budget lives, a request
 * larger than kLargestAllocation, or one that pushes the running total past kInputAllocations,
 * returns null; the throwing forms then raise std::bad_alloc, and Exhausted() lets a catch tell
 * this apart from a real shortage. HarmlessProfile builds that profile once, RunBounded runs a
 * code list under it with a step limit, and Finding reports a failure and aborts.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "builtins/Catalogue.h"
#include "builtins/Commands.h"
#include "classlib/CDate.h"
#include "classlib/CObject.h"
#include "classlib/CProcess.h"
#include "classlib/CStruct.h"
#include "engine/HostFailure.h"
#include "engine/Value.h"
#include "engine/Zelmont.h"

// --- the memory budget: operator new and delete for the whole fuzz program ---

namespace {

std::atomic<bool> enforcing{false};
std::atomic<bool> exhausted{false};
std::atomic<size_t> allocated{0};

// The count is raised before the check, so it grows with every request while a budget lives, and
// frees never lower it: the limit caps the total requested for one input, not the memory held at
// once.
void* Allocate(size_t n) {
    if (enforcing.load(std::memory_order_relaxed)) {
        size_t before = allocated.fetch_add(n, std::memory_order_relaxed);
        if (n > velloc::fuzz::kLargestAllocation || before + n > velloc::fuzz::kInputAllocations) {
            exhausted.store(true, std::memory_order_relaxed);
            return nullptr;
        }
    }
    // A zero-byte request still gets a distinct non-null block, since operator new must return
    // one.
    return std::malloc(n == 0 ? 1 : n);
}

void* AllocateOrThrow(size_t n) {
    void* p = Allocate(n);
    if (!p) throw std::bad_alloc();
    return p;
}

} // namespace

// The throwing forms turn a refusal into std::bad_alloc, while the nothrow forms below return null
// instead.
void* operator new(size_t n) {
    return AllocateOrThrow(n);
}
void* operator new[](size_t n) {
    return AllocateOrThrow(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
// Every block comes from malloc, so each delete form, sized or not, simply frees it.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace velloc::fuzz {

// The count and flag are reset before enforcement starts, so the previous input's total cannot
// refuse this one; because the state is global, a second live budget resets the first, and
// whichever is destroyed first ends enforcement for both.
MemoryBudget::MemoryBudget() {
    allocated.store(0);
    exhausted.store(false);
    enforcing.store(true);
}

MemoryBudget::~MemoryBudget() {
    enforcing.store(false);
}

bool MemoryBudget::Exhausted() {
    return exhausted.load();
}

// --- the harmless runtime ---------------------------------------------------

namespace {

// A stand-in body: takes its n arguments as the real command does and gives
// the empty text.
template <int n> void Cmd_StandIn(CallContext& c) {
    // The template count matches the length of each entry's signature string in kStandIns, and a
    // failed TakeArg returns without setting a result.
    Value argument;
    for (int i = 0; i < n; ++i)
        if (!TakeArg(c, argument, c.name)) return;
    SetResult(c, Value());
}

const CommandEntry kStandIns[] = {
    Command("load", "n", Cmd_StandIn<1>),        Command("save", "nn", Cmd_StandIn<2>),
    Command("deletefile", "n", Cmd_StandIn<1>),  Command("copyfile", "nn", Cmd_StandIn<2>),
    Command("movefile", "nn", Cmd_StandIn<2>),   Command("exists", "n", Cmd_StandIn<1>),
    Command("isdirectory", "n", Cmd_StandIn<1>), Command("isfile", "n", Cmd_StandIn<1>),
    Command("makedir", "n", Cmd_StandIn<1>),     Command("read", "", Cmd_StandIn<0>),
    Command("readln", "", Cmd_StandIn<0>),
};

// What print and println wrote, kept short.
std::string written;
// The buffer is cleared once it has grown past 65536 bytes, and this happens before appending, so
// it can exceed that size by one write.
constexpr size_t kWrittenKept = 1 << 16;

RuntimeProfile MakeHarmlessProfile() {
    RuntimeProfile profile(false);
    profile.addCommands(SharedCommands());
    profile.addCommands(ConsoleCommands());
    profile.addCommands(kStandIns);
    profile.addClass(CObjectClass());
    profile.addClass(ObjectClassEntry<TZel_Object, TObj_CObject>("CProcess", CProcessClass().overloads));
    profile.addClass(CStructClass());
    profile.addClass(CDateClass());
    AddStandardConstants(profile);
    profile.output = [](std::string_view text, bool) {
        if (written.size() > kWrittenKept) written.clear();
        written.append(text);
    };
    // Runtime errors are swallowed without output.
    profile.runtimeError = [](TZelmont&, int64_t, const std::string&) {};
    profile.sharedLibraries = false;
    return profile;
}

} // namespace

const RuntimeProfile& HarmlessProfile() {
    // Built once on first call, using the language's thread-safe initialization of function-local
    // statics.
    static const RuntimeProfile profile = MakeHarmlessProfile();
    return profile;
}

// Returns true only when Run returned; budget exhaustion and a HostFailure give false, and a
// std::bad_alloc not caused by the budget is rethrown as a real shortage.
bool RunBounded(std::vector<std::string> codeList, uint64_t steps) {
    try {
        TZelmont interpreter(std::move(codeList), HarmlessProfile());
        interpreter.SetStepLimit(steps);
        interpreter.Run();
    } catch (const std::bad_alloc&) {
        if (!MemoryBudget::Exhausted()) throw;
        return false;
    } catch (const HostFailure&) {
        return false; // the host's own failure (a number beyond rounding), one line in the console
    }
    return true;
}

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    SplitLines(text, lines);
    return lines;
}

void Finding(const std::string& message) {
    std::fprintf(stderr, "FINDING: %s\n", message.c_str());
    // abort ends the process with SIGABRT, which the fuzzing engine records as a crash together
    // with the input that caused it.
    std::abort();
}

} // namespace velloc::fuzz
