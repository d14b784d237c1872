// ConsoleVelloc: the console runtime. One pass: optionally compile a source
// file, optionally optimize, optionally save; run the code list; exit.
//
//   ConsoleVelloc                 run the attached program, or nothing
//   ConsoleVelloc file.cvl        run a compiled program
//   ConsoleVelloc file.vel -cosw  compile, optimize, save (no run), wait
//   ConsoleVelloc file.vel -ce out [file ...]
//                                 compile, save, build the stand-alone program
//                                 out (this file plus the packed files; no run)
#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/CodeListFile.h"
#include "engine/Debug.h"
#include "engine/HostFailure.h"
#include "engine/LeakCounter.h"
#include "engine/Zelmont.h"
#include "packaging/AttachedProgram.h"
#include "platform/Console.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "runtime-console/ConsoleProfile.h"
#include "runtime-console/ConsoleSteps.h"

using namespace velloc;

namespace {

[[noreturn]] void FailHost(const std::string& message) {
    // A failure no rule covers: one line, exit code 1, no clean-up and no wait.
    console::Write(message + "\r\n");
    console::Flush();
    std::_Exit(1);
}

int RunConsole(int argc, char** argv) {
    std::vector<std::string> codeList;
    bool compile = false, optimize = false, save = false, wait = false, run = true, build = false;
    bool buildFailed = false;
    const RuntimeProfile profile = ConsoleProfile();
    if (argc >= 2) {
        std::string file = Utf8ToCp932(argv[1]);
        if (argc == 2) {
            codeList = ReadCodeListFile(file);
        } else {
            std::string options = argv[2];
            if (!options.empty() && options[0] == '-') {
                for (char c : options.substr(1)) {
                    switch (c) {
                    case 'c': compile = true; break;
                    case 'o': optimize = true; break;
                    case 's': save = true, run = false; break;
                    case 'w': wait = true; break;
                    case 'e': build = true, run = false; break;
                    default: break;
                    }
                }
            }
            if (compile) CompileSource(file, profile, codeList);
            if (optimize) OptimizeCodeList(codeList);
            if (build) {
                WriteCodeListFile(CompiledFileName(file), codeList);
                codeList.clear();
                buildFailed = !BuildStandAlone(argc, argv);
            } else if (save) {
                WriteCodeListFile(CompiledFileName(file), codeList);
                codeList.clear();
            }
        }
    }
    ExtractedFiles extracted;
    LoadAttachedProgram(codeList, extracted);
    {
        TZelmont interpreter(std::move(codeList), profile, extracted);
        if (run) interpreter.Run();
    }
    std::string report = DeleteExtractedFiles(extracted);
    if (!report.empty()) console::Write(report + "\r\n");
    LeakCounter::Report();
    if (wait) {
        std::string line;
        console::ReadLine(line, true);
    }
    console::Flush();
    return buildFailed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    try {
        return RunConsole(argc, argv);
    } catch (const HostFailure& failure) {
        FailHost(failure.what());
    } catch (const std::bad_alloc&) {
        FailHost(SJIS("メモリーが足りません。"));
    } catch (const std::exception& e) {
        FailHost(Utf8ToCp932(e.what()));
    }
}
