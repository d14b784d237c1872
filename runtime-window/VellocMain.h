// TVellocF, the windowed runtime's main window: an invisible host that reads
// the command line, compiles, optimizes, saves or builds as the option
// letters say, and runs the program from a one-shot timer inside the message
// loop. The interpreter shows it when the top-level code has run; closing it
// ends the waits and the program, and a second timer releases the
// interpreter once its run has finished.
//
// Other programs of the user (the editor) find it in the registry of
// running runtimes under "TVellocF" and the marker 2407, and can ask it to
// close there as if the user had closed it.
#pragma once

#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/RuntimeProfile.h"
#include "runtime-window/CommandLine.h"

class QSocketNotifier;

namespace velloc {

class RuntimePublication;

class TVellocF : public QWidget {
  public:
    TVellocF();
    ~TVellocF() override;

    // Start-up: the work before the run (folder, position, command line,
    // compile, optimize, save, build); then Timer1 starts the run. Failures
    // of the host throw. A runtime that carries an attached program reads no
    // command line: every argument is the script's.
    void FormCreate(const std::vector<std::string>& arguments);

    // The window's close query: the script's "onclose" handler and its
    // "canclose" (the window classes' close query, made by assigning
    // "onclose" through mainform); without a handler the window closes.
    std::function<bool()> closeQuery;

    const VellocCommandLine& commandLine() const { return commandLine_; }
    // Velloc's profile with this run's script arguments (args()) and the
    // origin of the program (file and source map) for run-time errors.
    const RuntimeProfile& profile() const { return profile_; }
    bool published() const;

    // Closes the window as the script's `exit` asks: the close query (the
    // script's "onclose") is not asked.
    void endProgram();
    // Destroys the interpreter, if any, and deletes the files its program
    // brought along; its outcome decides the exit code.
    void releaseInterpreter();
    // What the process ends with: kExitCompileFailed when the source did not
    // compile or optimize, kExitRuntimeError after a run-time error, else the
    // code the script gave `exit`, else 0.
    int exitCode() const { return exitCode_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void startTimer1();
    void Timer1Timer();
    void Timer2Timer();

    VellocCommandLine commandLine_;
    RuntimeProfile profile_; // outlives the interpreter, which keeps a reference
    bool run_ = true;        // cleared by "s", "e" and a failed compile or optimize
    bool skipCloseQuery_ = false;
    int exitCode_ = 0;
    std::vector<std::string> codeList_;
    QTimer* Timer1 = nullptr;
    QTimer Timer2;
    std::unique_ptr<RuntimePublication> publication_;
    QSocketNotifier* closeRequests_ = nullptr;
};

// The window's marker, as the editor's registry entry names it.
inline constexpr int kMainWindowMarker = 2407;

// The leak report of the windowed build: a warning box "メモリーリークエラー"
// when more than five engine blocks are still alive at the end.
void ReportLeaksInWindow();
// The box itself, saying how many blocks were not freed.
std::unique_ptr<QMessageBox> MakeLeakBox(int64_t forgotten);

} // namespace velloc
