// A failure of the host rather than of the script: a file that cannot be read,
// a damaged container, an unhandled failure inside a command body. It is never a
// run-time error of the script; the drivers catch it at the top and end the
// process with a one-line description (the console runtime exits with code 1).
#pragma once

#include <stdexcept>
#include <string>

namespace velloc {

class HostFailure : public std::runtime_error {
  public:
    // The message is Shift-JIS text, as every text inside the system.
    explicit HostFailure(const std::string& message) : std::runtime_error(message) {}
};

} // namespace velloc
