// The optimizer rewrites a finished code list in place before it is saved or
// run. It folds constant sub-expressions of exp lines, removes the three-line
// round trip that a single call result makes through the system stack
// ("gvr:%sys%", "exp:%sys% ", "arg:0"), and renumbers every jmp, ujp and pos
// operand so that it names the same instruction in the shortened list.
//
// It accepts any list of lines: malformed operands, jumps outside the list and
// stray marker lines become diagnostics or are left alone, never a crash.
#pragma once

#include <string>
#include <vector>

namespace velloc {

class TOptimize {
  public:
    // Runs the whole optimisation on `code`. `hasErrors` is set to whether any
    // diagnostic was found; the diagnostic lines ("[エラー]: <list index>
    // <message>", Shift-JIS) are appended to `diagnostics`. When there are
    // errors the list is left in a state the caller should discard. With
    // `origins`, each line of the rewritten list gets the index it had in the
    // list as given (lines are only ever removed, never added or reordered).
    TOptimize(std::vector<std::string>& code, bool& hasErrors, std::vector<std::string>& diagnostics,
              std::vector<size_t>* origins = nullptr);
};

} // namespace velloc
