// The windowed runtime's process-wide state, which command bodies (plain
// function pointers) and the event dispatcher reach: the current interpreter (at most one per process), the
// interrupt mark that ends a running `wait`, and the running `wait` loops. Everything here runs on the one
// thread of the message loop.
#pragma once

#include <QEventLoop>
#include <memory>
#include <string>
#include <vector>

#include "engine/ZelBase.h"

class QWidget;

namespace velloc {

class TZelmont;
class TZel_ObjectBase;

class WindowHost {
  public:
    // The one host; made on first use, when it also becomes the event
    // dispatcher's handler runner.
    static WindowHost& instance();

    TZelmont* interpreter = nullptr;
    ExtractedFiles extracted; // the files the running program brought along
    // How many host calls into the interpreter are on the stack (the main
    // run, event runs); the interpreter is released only at 0.
    int running = 0;
    // The main window has closed: waits end and so do the runs they were in.
    bool closing = false;

    // The interrupt mark: set by every event dispatch and by the closing of
    // the main window; it ends every running wait.
    bool interrupt = false;
    void setInterrupt();
    std::vector<QEventLoop*> waits;

    // The handler runner of the event dispatcher: sets the interrupt mark and
    // runs the handler text through the interpreter's re-entrant invocation.
    void runHandler(const std::string& handler, TZel_ObjectBase* sender);

    // "canclose": true when no variable of that name is visible; otherwise
    // when its value is not "0" and the main program has finished.
    bool canClose() const;

    // The application exception report: one error box with the message,
    // then the program ends (the packed files are removed first).
    [[noreturn]] void applicationException(const std::string& message);

  private:
    WindowHost();
};

// The text of the application exception box for a failure's message
// (Shift-JIS).
std::string ApplicationExceptionText(const std::string& message);

} // namespace velloc
