// The compiler: turns one Velloc source (Shift-JIS text) into a code list.
//
// Usage, as the runtimes do it: create a TSyntax for the runtime's profile, call
// LoadSource with the source file, then Compile with an empty code list. On
// success the list holds the finished program (class blocks, function header,
// "hed:<N>", the main program ending "ujp:close", then the function and method
// bodies). On any diagnostic the list is left empty and the diagnostics are
// shown through the diagnostics sink: by default the console compiler writes
// ConsoleDiagnostics() to standard output and the windowed compiler shows
// nothing (its window belongs to the windowed runtime, which sets the sink).
#pragma once

#include "compiler/Diagnostics.h"
#include "engine/SourceMap.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velloc {

class RuntimeProfile;
class TCompilerCore;

class TSyntax {
  public:
    // The commands, library classes and overloaded members the program may
    // use come from the runtime's profile (read once, not kept).
    explicit TSyntax(const RuntimeProfile& profile);
    ~TSyntax();
    TSyntax(const TSyntax&) = delete;
    TSyntax& operator=(const TSyntax&) = delete;

    // Reads the source file (lines end at CR LF, CR or LF) and remembers its
    // folder for `use`. Throws HostFailure when the file cannot be read.
    void LoadSource(const std::string& fileName);
    // Compiles `text`, or the loaded source when `text` is empty, appending to
    // `codeList`; leaves the list empty when any diagnostic was raised.
    void Compile(std::vector<std::string>& codeList, const std::string& text = "");

    const TErrorList& Errors() const;
    // Where each line of the compiled list came from (file and line).
    const SourceMap& Map() const;
    // Replaces how a failed compilation shows its diagnostics.
    void SetDiagnosticsSink(std::function<void(const TErrorList&)> sink);

  private:
    std::unique_ptr<TCompilerCore> core_;
    std::function<void(const TErrorList&)> sink_;
};

// The default sink of the console compiler: ConsoleDiagnostics() on standard
// output (converted to UTF-8 when standard output is a UTF-8 terminal).
void WriteDiagnosticsToStdout(const TErrorList& errors);

} // namespace velloc
