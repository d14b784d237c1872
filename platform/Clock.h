// The millisecond clock: milliseconds since the system started, as an
// unsigned 32-bit count that wraps after about 49.7 days.
#pragma once

#include <cstdint>

namespace velloc {

uint32_t MillisecondClock();

} // namespace velloc
