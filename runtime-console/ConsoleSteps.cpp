#include "runtime-console/ConsoleSteps.h"

#include "compiler/Compiler.h"
#include "optimizer/Optimize.h"
#include "packaging/ExecutableBuilder.h"
#include "platform/Console.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

namespace velloc {

bool CompileSource(const std::string& file, const RuntimeProfile& profile, std::vector<std::string>& codeList,
                   SourceMap& map) {
    // Diagnostics go to standard output; a failed compilation leaves the list
    // empty, so nothing runs.
    TSyntax syntax(profile);
    syntax.LoadSource(file);
    syntax.Compile(codeList);
    map = syntax.Map();
    return !syntax.Errors().HasDiagnostics();
}

bool OptimizeCodeList(std::vector<std::string>& codeList, SourceMap& map) {
    // The console runtime shows no optimizer diagnostics: a list with errors
    // is emptied so that nothing runs.
    bool hasErrors = false;
    std::vector<std::string> diagnostics;
    std::vector<size_t> origins;
    TOptimize optimize(codeList, hasErrors, diagnostics, &origins);
    if (hasErrors) {
        codeList.clear();
        map = {};
    } else if (!map.empty()) {
        map.follow(origins);
    }
    return !hasErrors;
}

std::string CompiledFileName(const std::string& source) {
    size_t slash = source.find_last_of("/\\");
    size_t dot = source.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return source + ".cvl";
    return source.substr(0, dot) + ".cvl";
}

bool BuildStandAlone(int argc, char** argv) {
    // The output is taken as given: relative to the current directory, or absolute.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(Utf8ToCp932(argv[i]));
    std::vector<std::string> messages;
    bool built = BuildExecutable(arguments, ExecutablePath(), "", messages);
    for (const std::string& message : messages) console::Write(message + "\r\n");
    return built;
}

} // namespace velloc
