/*
 * Holds the windowed runtime's single shared state and ties it to the event dispatcher. The
 * constructor installs the handler runner and the close answer, so the first instance() call wires
 * both. Every event runs through runHandler, which raises the interrupt mark to end waits.
 * runHandler also counts itself in running, so the main window's Timer2 releases the interpreter
 * only when no run is on the stack. Any failure in a run ends the process through
 * applicationException.
 */
#include "runtime-window/WindowHost.h"

#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "engine/Debug.h"
#include "engine/ExitCodes.h"
#include "engine/HostFailure.h"
#include "engine/TextHelpers.h"
#include "engine/Zelmont.h"
#include "packaging/AttachedProgram.h"
#include "platform/Console.h"
#include "platform/Encoding.h"
#include "runtime-window/VellocMain.h"
#include "windowclasses/EventDispatcher.h"
#include "windowclasses/MainWindow.h"
#include "windowclasses/WindowText.h"

namespace velloc {

WindowHost::WindowHost() {
    SetHandlerRunner([](const std::string& handler, TZel_ObjectBase* sender) {
        WindowHost::instance().runHandler(handler, sender);
    });
    SetCloseAnswer([] { return WindowHost::instance().canClose(); });
}

WindowHost& WindowHost::instance() {
    // A function-local static, constructed on the first call only.
    static WindowHost host;
    return host;
}

void WindowHost::setInterrupt() {
    interrupt = true;
    // Every nested wait loop is quit at once, not only the innermost one.
    for (QEventLoop* loop : waits) loop->quit();
}

void WindowHost::runHandler(const std::string& handler, TZel_ObjectBase* sender) {
    // A handler that arrives before an interpreter exists or during closing is dropped.
    if (!interpreter || closing) return;
    setInterrupt();
    ++running;
    try {
        interpreter->InvokeCode(handler, sender);
        // `exit` in the handler: the program ends as after its last line,
        // without asking the main window's close query.
        if (interpreter && interpreter->requestedExit())
            if (auto* window = dynamic_cast<TVellocF*>(MainWindow())) window->endProgram();
    } catch (const HostFailure& failure) {
        applicationException(failure.what());
    } catch (const std::bad_alloc&) {
        applicationException(SJIS("メモリーが足りません。"));
    } catch (const std::exception& e) {
        applicationException(Utf8ToCp932(e.what()));
    }
    // This is reached only on a normal return, since applicationException never returns.
    --running;
}

bool WindowHost::canClose() const {
    if (!interpreter) return true;
    TVarNode* node = interpreter->FindVisible("canclose");
    if (!node) return true;
    // Both conditions are needed: "0" keeps the window open, and so does a main program still
    // running, even with canclose "1".
    return node->value.str() != "0" && interpreter->finished();
}

std::string ApplicationExceptionText(const std::string& message) {
    return FormatMessage(
        SJIS("アプリケーション例外:例外エラーが発生しました。%s原因追求のため、ソースを作者に送る"
             "ことを推奨します。%s原因:%s%s"),
        {"\r\n", "\r\n", "\r\n", message});
}

void WindowHost::applicationException(const std::string& message) {
    if (Debug::Enabled(Debug::Errors)) console::WriteError(message + "\r\n");
    QMessageBox box(QMessageBox::Critical, "Velloc",
                    ToQt(ApplicationExceptionText(message)).replace("\r\n", "\n"), QMessageBox::Ok);
    box.exec();
    // The run that failed cannot go on, and nothing else may run over its
    // state: remove the packed files and end here.
    DeleteExtractedFiles(extracted);
    console::Flush();
    // _Exit skips destructors and exit handlers, so the file deletion and flush above must come
    // first.
    std::_Exit(kExitHostFailure);
}

} // namespace velloc
