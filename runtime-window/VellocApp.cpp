// Velloc: the windowed runtime.
//
//   Velloc                         run the attached program, or an empty one
//   Velloc file.cvl                run a compiled program
//   Velloc file.vel -cos           compile, optimize, save (no run)
//   Velloc file.vel -ce out [file ...]
//                                  compile, save, build the stand-alone
//                                  program out (no run)
//
// Relative names are taken in the runtime's own folder.
#include <QApplication>
#include <clocale>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/HostFailure.h"
#include "engine/Zelmont.h"
#include "packaging/AttachedProgram.h"
#include "platform/Console.h"
#include "platform/Encoding.h"
#include "runtime-window/FaceNames.h"
#include "runtime-window/VellocMain.h"
#include "runtime-window/WindowHost.h"

using namespace velloc;

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    // Taken before Qt looks at the command line.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(Utf8ToCp932(argv[i]));

    QApplication app(argc, argv);
    // The main window stays hidden until the program has run; the end comes
    // from releasing the interpreter, not from the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
    MapWindowsFaceNames();

    WindowHost& host = WindowHost::instance();
    int code = 0;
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
        code = app.exec();
        if (host.interpreter) {
            delete host.interpreter;
            host.interpreter = nullptr;
        }
        DeleteExtractedFiles(host.extracted);
    }
    ReportLeaksInWindow();
    console::Flush();
    return code;
}
