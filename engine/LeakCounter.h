// Counts the engine's heap blocks that are alive (frames, variables,
// instances, classes). At exit, more than five still alive is a leak and is
// reported ("MemoryLeak: " and the count minus five).
#pragma once

#include <atomic>
#include <cstdint>

namespace velloc {

// The count is the process's (the report is made at its exit); interpreters
// on several threads count into it together.
class LeakCounter {
  public:
    static void Allocated() { count_.fetch_add(1, std::memory_order_relaxed); }
    static void Freed() { count_.fetch_sub(1, std::memory_order_relaxed); }
    static int64_t Live() { return count_.load(std::memory_order_relaxed); }
    static void Report();

  private:
    static inline std::atomic<int64_t> count_{0};
};

// Base of the counted engine types.
template <typename T> struct Counted {
    Counted() { LeakCounter::Allocated(); }
    Counted(const Counted&) { LeakCounter::Allocated(); }
    Counted& operator=(const Counted&) = default;
    ~Counted() { LeakCounter::Freed(); }
};

} // namespace velloc
