// ConsoleVelloc: the console runtime. One pass: optionally compile a source
// file, optionally optimize, optionally save; run the code list; exit.
//
//   ConsoleVelloc                 run the attached program, or nothing
//   ConsoleVelloc file.cvl        run a compiled program
//   ConsoleVelloc file.vel -cosw [arg ...]
//                                 compile, optimize, save (no run), wait; the
//                                 words after the options are the script's args()
//   ConsoleVelloc file.vel -ce out [file ...]
//                                 compile, save, build the stand-alone program
//                                 out (this file plus the packed files; no run)
//   ConsoleVelloc --help | --version
//
// A runtime that carries an attached program reads no command line: every
// argument is the script's.
//
// Exit codes: 0 after a run, 1 a failure of the host, 2 a failed compile or
// optimize, 3 a run-time error; exit(code) in the script gives its own.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/CodeListFile.h"
#include "engine/Debug.h"
#include "engine/ExitCodes.h"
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
    console::Finish();
    std::_Exit(kExitHostFailure);
}

void PrintHelp() {
    console::Write(
        SJIS("使い方: ConsoleVelloc [ファイル [オプション [引数 ...]]]\r\n"
             "\r\n"
             "  ConsoleVelloc                       実行ファイルに付けられたプログラムを実行\r\n"
             "  ConsoleVelloc prog.cvl              コンパイル済みプログラムを実行\r\n"
             "  ConsoleVelloc prog.vel -c [引数...]  コンパイルして実行 (引数は args() で読める)\r\n"
             "  ConsoleVelloc prog.vel -cs          コンパイルして prog.cvl に保存 (実行しない)\r\n"
             "  ConsoleVelloc prog.vel -co          コンパイル、最適化して実行\r\n"
             "  ConsoleVelloc prog.vel -cw          ... 終了後に標準入力から1行待つ\r\n"
             "  ConsoleVelloc prog.vel -ce out [ファイル...]\r\n"
             "                                      単独で動くプログラム out を作る (-coe は最適化も)\r\n"
             "  ConsoleVelloc --help | --version\r\n"
             "\r\n"));
    console::Write(SJIS(kExitCodesHelp));
    console::Write(SJIS("\r\n"
                        "環境変数: VELLOC_ENCODING=utf-8  標準入出力を UTF-8 と LF にする\r\n"
                        "          VELLOC_DEBUG=errors,trace,dump,plain  デバッグ出力\r\n"));
}

void PrintVersion() {
    console::Write("ConsoleVelloc " VELLOC_VERSION "\r\n");
}

int RunConsole(int argc, char** argv) {
    RuntimeProfile profile = ConsoleProfile();
    std::vector<std::string> codeList;
    ExtractedFiles extracted;
    bool wait = false, run = true;
    int exitCode = 0;
    if (LoadAttachedProgram(codeList, extracted)) {
        // A stand-alone program: the command line is all the script's.
        for (int i = 1; i < argc; ++i) profile.scriptArguments.push_back(Utf8ToCp932(argv[i]));
        std::string self = Utf8ToCp932(ExecutablePath());
        profile.origin.fileName = self.substr(self.find_last_of('/') + 1);
    } else if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        PrintHelp();
        return 0;
    } else if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        PrintVersion();
        return 0;
    } else if (argc >= 2) {
        bool compile = false, optimize = false, save = false, build = false;
        std::string file = Utf8ToCp932(argv[1]);
        profile.origin.fileName = file;
        if (argc == 2) {
            codeList = ReadCodeListFile(file);
        } else {
            std::string options = argv[2];
            if (!options.empty() && options[0] == '-') {
                for (char c : options.substr(1)) {
                    switch (c) {
                    case 'c':
                        compile = true;
                        break;
                    case 'o':
                        optimize = true;
                        break;
                    case 's':
                        save = true, run = false;
                        break;
                    case 'w':
                        wait = true;
                        break;
                    case 'e':
                        build = true, run = false;
                        break;
                    default:
                        break;
                    }
                }
            }
            // The words after the options are the script's; with "e" they
            // name the program to build and the files to pack.
            if (!build)
                for (int i = 3; i < argc; ++i) profile.scriptArguments.push_back(Utf8ToCp932(argv[i]));
            bool failed = false;
            if (compile) failed = !CompileSource(file, profile, codeList, profile.origin.map);
            if (optimize && !failed) failed = !OptimizeCodeList(codeList, profile.origin);
            if (failed) {
                exitCode = kExitCompileFailed;
                codeList.clear();
            }
            if (build) {
                // A program that did not compile is not written at all.
                if (failed) return kExitCompileFailed;
                WriteCodeListFile(CompiledFileName(file), codeList);
                codeList.clear();
                if (!BuildStandAlone(argc, argv)) exitCode = kExitHostFailure;
            } else if (save) {
                WriteCodeListFile(CompiledFileName(file), codeList);
                codeList.clear();
            }
        }
    }
    {
        TZelmont interpreter(std::move(codeList), profile, extracted);
        if (run) interpreter.Run();
        if (interpreter.hadError())
            exitCode = kExitRuntimeError;
        else if (interpreter.requestedExit())
            exitCode = *interpreter.requestedExit();
    }
    std::string report = DeleteExtractedFiles(extracted);
    if (!report.empty()) console::Write(report + "\r\n");
    LeakCounter::Report();
    if (wait) {
        std::string line;
        console::ReadLine(line, true);
    }
    console::Finish();
    return exitCode;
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
