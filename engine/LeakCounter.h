// Counts the engine's heap blocks that are alive (frames, variables,
// instances, classes). At exit, more than five still alive is a leak and is
// reported ("MemoryLeak: " and the count minus five).
#pragma once

#include <cstdint>

namespace velloc {

class LeakCounter {
  public:
    static void Allocated() { ++count_; }
    static void Freed() { --count_; }
    static int64_t Live() { return count_; }
    static void Report();

  private:
    static inline int64_t count_ = 0;
};

// Base of the counted engine types.
template <typename T> struct Counted {
    Counted() { LeakCounter::Allocated(); }
    Counted(const Counted&) { LeakCounter::Allocated(); }
    Counted& operator=(const Counted&) = default;
    ~Counted() { LeakCounter::Freed(); }
};

} // namespace velloc
