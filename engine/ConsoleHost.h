// The console runtime's host: run-time errors are one line on standard output,
// "%d 行目で例外発生"; files that could not be deleted are listed there too.
#pragma once

#include "engine/Zelmont.h"

namespace velloc {

class ConsoleHost : public RuntimeHost {
  public:
    bool windowed() const override { return false; }
    void ShowRuntimeError(TZelmont& interpreter, int64_t line, const std::string& message) override;
    void ShowDeleteFailures(const std::string& report) override;
};

} // namespace velloc
