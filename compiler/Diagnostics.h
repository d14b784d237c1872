// The compiler's diagnostics: an ordered list of lines of the form
// "[kind]: line message", at most one per source line in a row, with line
// numbers corrected by the lines of plug-in files read so far. Any diagnostic,
// hint or error, makes the compilation fail.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "engine/TextHelpers.h"

namespace velloc {

class TErrorList {
  public:
    // Line 0 marks diagnostics of the final pass; they are never merged.
    void AddError(int line, const std::string& message);
    void AddHint(int line, const std::string& message);

    bool HasDiagnostics() const { return hasDiagnostics_; }
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::vector<std::string>& Lines() const { return lines_; }
    // All lines, each followed by CR LF.
    std::string Text() const;

    // The plug-in lines counted so far; subtracted from every later line number.
    void SetLineOffset(int offset) { lineOffset_ = offset; }

  private:
    void add(const std::string& kind, int line, const std::string& message);

    std::vector<std::string> lines_;
    bool hasDiagnostics_ = false;
    int lastLine_ = 0;
    int lineOffset_ = 0;
};

// The console form of a failed compilation: the summary line, then every
// diagnostic line, then one more line break (CR LF throughout, Shift-JIS).
std::string ConsoleDiagnostics(const TErrorList& errors);

} // namespace velloc
