#include "runtime-console/ConsoleSteps.h"

#include "compiler/Compiler.h"
#include "engine/SourceMap.h"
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

bool OptimizeCodeList(std::vector<std::string>& codeList, ProgramOrigin& origin) {
    // A list the optimizer refuses is emptied so that nothing runs. Its
    // diagnostics go to the error stream, each naming the source line it came
    // from ("file:line: message") when the program was compiled in this run.
    bool hasErrors = false;
    std::vector<std::string> diagnostics;
    std::vector<size_t> origins;
    TOptimize optimize(codeList, hasErrors, diagnostics, &origins);
    if (hasErrors) {
        const std::string prefix = SJIS("[エラー]: ");
        for (const std::string& diagnostic : diagnostics) {
            std::string text = diagnostic;
            if (text.compare(0, prefix.size(), prefix) == 0) {
                size_t digits = prefix.size();
                while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
                if (digits > prefix.size() && digits < text.size() && text[digits] == ' ')
                    text =
                        DescribeLine(origin, std::stoll(text.substr(prefix.size(), digits - prefix.size()))) +
                        ": " + text.substr(digits + 1);
            }
            console::WriteError(text + "\r\n");
        }
        codeList.clear();
        origin.map = {};
    } else if (!origin.map.empty()) {
        origin.map.follow(origins);
    }
    return !hasErrors;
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
