// Velloc: the windowed runtime.
//
//   Velloc                         run the attached program, or an empty one
//   Velloc file.cvl                run a compiled program
//   Velloc file.vel -c [arg ...]   compile and run; the words after the
//                                  options are the script's args()
//   Velloc file.vel -cos           compile, optimize, save (no run)
//   Velloc file.vel -ce out [file ...]
//                                  compile, save, build the stand-alone
//                                  program out (no run)
//   Velloc --help | --version      print and exit, without a window
//
// Relative names are taken in the runtime's own folder. A runtime that
// carries an attached program reads no command line: every argument is the
// script's. Exit codes as engine/ExitCodes.h lists them.
#include <QApplication>
#include <clocale>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ExitCodes.h"
#include "engine/HostFailure.h"
#include "engine/Zelmont.h"
#include "packaging/AttachedProgram.h"
#include "platform/Console.h"
#include "platform/Encoding.h"
#include "runtime-window/FaceNames.h"
#include "runtime-window/VellocMain.h"
#include "runtime-window/WindowHost.h"

using namespace velloc;

namespace {

void PrintHelp() {
    console::Write(
        SJIS("使い方: Velloc [ファイル [オプション [出力 [ファイル ...]]]]\r\n"
             "\r\n"
             "  Velloc                          実行ファイルに付けられたプログラムを実行\r\n"
             "  Velloc prog.cvl                 コンパイル済みプログラムを実行\r\n"
             "  Velloc prog.vel -c [引数...]     コンパイルして実行 (引数は args() で読める)\r\n"
             "  Velloc prog.vel -co             コンパイル、最適化して実行\r\n"
             "  Velloc prog.vel -cs             コンパイルして prog.cvl に保存 (実行しない)\r\n"
             "  Velloc prog.vel -ce out [ファイル...]\r\n"
             "                                  単独で動くプログラム out を作る (-coe は最適化も)\r\n"
             "  Velloc --help | --version\r\n"
             "\r\n"
             "相対パスは Velloc のあるフォルダから探します。\r\n"
             "\r\n"));
    console::Write(SJIS(kExitCodesHelp));
}

// --help and --version are answered before any window exists, so they work
// without a display. A stand-alone program leaves them to its script.
bool AnswersAlone(int argc, char** argv, int& code) {
    if (argc != 2) return false;
    bool help = std::strcmp(argv[1], "--help") == 0;
    if (!help && std::strcmp(argv[1], "--version") != 0) return false;
    if (CarriesAttachedProgram()) return false;
    if (help)
        PrintHelp();
    else
        console::Write("Velloc " VELLOC_VERSION "\r\n");
    console::Finish();
    code = 0;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    int code = 0;
    if (AnswersAlone(argc, argv, code)) return code;
    // Taken before Qt looks at the command line.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(Utf8ToCp932(argv[i]));

    // A stand-alone program's arguments are all its script's: Qt is not
    // given them to interpret.
    int qtArgc = CarriesAttachedProgram() ? 1 : argc;
    QApplication app(qtArgc, argv);
    // The main window stays hidden until the program has run; the end comes
    // from releasing the interpreter, not from the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
    MapWindowsFaceNames();

    WindowHost& host = WindowHost::instance();
    {
        TVellocF window;
        try {
            window.FormCreate(arguments);
        } catch (const HostFailure& failure) {
            host.applicationException(failure.what());
        } catch (const std::bad_alloc&) {
            host.applicationException(SJIS("メモリーが足りません。"));
        } catch (const std::exception& e) {
            host.applicationException(Utf8ToCp932(e.what()));
        }
        app.exec();
        window.releaseInterpreter();
        DeleteExtractedFiles(host.extracted);
        code = window.exitCode();
    }
    ReportLeaksInWindow();
    console::Finish();
    return code;
}
