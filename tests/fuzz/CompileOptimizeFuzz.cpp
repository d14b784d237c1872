// Fuzz target: the compiler on any source text, then the optimizer on every
// code list the compiler produced. A compilation either leaves a list and no
// diagnostic or no list and at least one; the optimizer must accept whatever
// the compiler wrote.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/Compiler.h"
#include "optimizer/Optimize.h"
#include "platform/Encoding.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velloc;
using namespace velloc::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0; // an empty text would compile the loaded source
    const std::string text(reinterpret_cast<const char*>(data), size);
    MemoryBudget budget;
    try {
        std::vector<std::string> code;
        TSyntax syntax(HarmlessProfile());
        syntax.SetDiagnosticsSink([](const TErrorList&) {});
        syntax.Compile(code, text);
        if (code.empty() != syntax.Errors().HasDiagnostics())
            Finding(code.empty() ? "no code list and no diagnostic" : "a code list despite a diagnostic");
        if (code.empty()) return 0;
        bool hasErrors = false;
        std::vector<std::string> diagnostics;
        TOptimize(code, hasErrors, diagnostics);
        // A literal holding an unbalanced "{" starts a brace reference that
        // runs past the closing quotation mark: the interpreter cannot read
        // the literal either (it reports an error on that line), and the
        // optimizer reports it unclosed. Refused by design.
        if (hasErrors && !diagnostics.empty() && diagnostics[0].find("`\"\"`") != std::string::npos &&
            text.find('{') != std::string::npos)
            return 0;
        // A constant division or remainder by zero is refused by design: the
        // program would fail on that line at run time.
        if (hasErrors && std::all_of(diagnostics.begin(), diagnostics.end(), [](const std::string& d) {
                return d.find(SJIS("演算例外。0による除算。")) != std::string::npos;
            }))
            return 0;
        if (hasErrors)
            Finding("the optimizer refuses the compiler's output: " +
                    (diagnostics.empty() ? std::string("(no diagnostic)") : diagnostics[0]));
    } catch (const std::bad_alloc&) {
        if (!MemoryBudget::Exhausted()) throw;
    }
    return 0;
}
