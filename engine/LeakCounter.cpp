/*
 * Reports live counted blocks beyond five; eight alive prints "MemoryLeak: 3".
 */
#include "engine/LeakCounter.h"

#include <string>

#include "platform/Console.h"

namespace velloc {

void LeakCounter::Report() {
    if (count_ > 5) console::Write("MemoryLeak: " + std::to_string(count_ - 5) + "\r\n");
}

} // namespace velloc
