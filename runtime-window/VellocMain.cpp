#include "runtime-window/VellocMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <unistd.h>

#include "compiler/Compiler.h"
#include "compiler/Diagnostics.h"
#include "engine/CodeListFile.h"
#include "engine/ExitCodes.h"
#include "engine/HostFailure.h"
#include "engine/LeakCounter.h"
#include "engine/TextHelpers.h"
#include "engine/Zelmont.h"
#include "optimizer/Optimize.h"
#include "packaging/AttachedProgram.h"
#include "packaging/ExecutableBuilder.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/RuntimeRegistry.h"
#include "runtime-window/CompileErrorWin.h"
#include "runtime-window/ResultMain.h"
#include "runtime-window/WindowCommands.h"
#include "runtime-window/WindowHost.h"
#include "windowclasses/ControlIdentity.h"
#include "windowclasses/EventDispatcher.h"
#include "windowclasses/MainWindow.h"
#include "windowclasses/WindowText.h"

namespace velloc {

namespace {

void errorBox(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, "Velloc", ToQt(message).replace("\r\n", "\n"), QMessageBox::Ok);
    box.exec();
}

// Builds the stand-alone program; the output is taken in the runtime's
// folder unless it is an absolute path.
void buildStandAlone(const std::vector<std::string>& arguments) {
    std::string outputFolder;
    if (arguments.size() >= 3 && !arguments[2].empty() && arguments[2][0] != '/')
        outputFolder = OsPath(ExecutableDirectory());
    std::vector<std::string> messages;
    BuildExecutable(arguments, ExecutablePath(), outputFolder, messages);
    for (const std::string& message : messages) errorBox(message);
}

} // namespace

TVellocF::TVellocF() : profile_(VellocProfile()) {
    setObjectName("TVellocF");
    setProperty("userData", kMainWindowMarker);
    setWindowTitle("Velloc");
    resize(684, 414);
    SetMainWindow(this);
    RegisterControl(this);
    // The script's "onclose" through mainform, with its "canclose".
    closeQuery = [this] { return AnswerCloseQuery(this); };
    Timer2.setInterval(10);
    connect(&Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    publication_ = std::make_unique<RuntimePublication>(kRuntimeWindowClass, kMainWindowMarker);
    if (publication_->published()) {
        publication_->setCloseHandler([this] { close(); });
        closeRequests_ = new QSocketNotifier(publication_->fd(), QSocketNotifier::Read, this);
        connect(closeRequests_, &QSocketNotifier::activated, this, [this] { publication_->handlePending(); });
    }
}

TVellocF::~TVellocF() {
    if (MainWindow() == this) SetMainWindow(nullptr);
}

bool TVellocF::published() const {
    return publication_ && publication_->published();
}

void TVellocF::FormCreate(const std::vector<std::string>& arguments) {
    // Relative names are taken in the runtime's own folder.
    if (chdir(OsPath(ExecutableDirectory()).c_str()) != 0) {
        // An unreadable folder leaves the current one; names still resolve.
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        int right = area.x() + area.width(), bottom = area.y() + area.height();
        setGeometry(QRect((right - 640) / 2, (bottom - 400) / 2, 640, 400));
    }
    if (CarriesAttachedProgram()) {
        // A stand-alone program: the command line is all the script's.
        profile_.scriptArguments = arguments;
        std::string self = Utf8ToCp932(ExecutablePath());
        profile_.origin.fileName = self.substr(self.find_last_of('/') + 1);
        startTimer1();
        return;
    }
    commandLine_ = ParseCommandLine(arguments);
    const VellocCommandLine& line = commandLine_;
    run_ = line.run;
    profile_.origin.fileName = line.file;
    // The words after the options are the script's; with "e" they name the
    // program to build and the files to pack.
    if (!line.build && arguments.size() > 2 && !arguments[1].empty() && arguments[1][0] == '-')
        profile_.scriptArguments.assign(arguments.begin() + 2, arguments.end());
    if (line.readCompiled) {
        codeList_ = ReadCodeListFile(line.file);
    } else if (!line.file.empty()) {
        bool failed = false;
        std::vector<std::string> errors; // the optimizer's
        if (line.compile) {
            TSyntax syntax(profile_);
            syntax.SetDiagnosticsSink(
                [](const TErrorList& diagnostics) { ShowCompileErrors(nullptr, diagnostics); });
            syntax.LoadSource(line.file);
            syntax.Compile(codeList_);
            failed = codeList_.empty();
            if (!failed) profile_.origin.map = syntax.Map();
        }
        if (line.optimize) {
            bool hasErrors = false;
            std::vector<size_t> origins; // the old index of every line kept
            TOptimize optimize(codeList_, hasErrors, errors, &origins);
            if (hasErrors && !codeList_.empty()) {
                ShowResults(nullptr, errors);
                codeList_.clear();
                failed = true;
            }
            if (hasErrors)
                profile_.origin.map = {};
            else if (!profile_.origin.map.empty())
                profile_.origin.map.follow(origins);
        }
        if (line.build) {
            WriteCodeListFile(CompiledFileName(line.file), codeList_);
            codeList_.clear();
            // A program that did not compile or optimize is not packed: the
            // compile error window or the Results window has said why.
            if (!failed) buildStandAlone(line.arguments);
        } else if (line.save) {
            WriteCodeListFile(CompiledFileName(line.file), codeList_);
            if (!codeList_.empty()) ShowResults(nullptr, errors);
            codeList_.clear();
        }
        // The report windows have said why; the empty program is not run.
        if (failed) {
            exitCode_ = kExitCompileFailed;
            run_ = false;
        }
    }
    startTimer1();
}

void TVellocF::startTimer1() {
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(5);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
}

void TVellocF::Timer1Timer() {
    delete Timer1;
    Timer1 = nullptr;
    WindowHost& host = WindowHost::instance();
    if (host.closing) return; // closed before the start: nothing runs
    try {
        LoadAttachedProgram(codeList_, host.extracted);
        auto* interpreter = new TZelmont(std::move(codeList_), profile_, host.extracted);
        codeList_.clear();
        host.interpreter = interpreter;
        ++host.running;
        interpreter->Run();
        --host.running;
    } catch (const HostFailure& failure) {
        host.applicationException(failure.what());
    } catch (const std::bad_alloc&) {
        host.applicationException(SJIS("メモリーが足りません。"));
    } catch (const std::exception& e) {
        host.applicationException(Utf8ToCp932(e.what()));
    }
    if (host.interpreter && host.interpreter->requestedExit())
        endProgram();
    else if (!run_)
        close();
    else if (!host.closing)
        show();
}

void TVellocF::endProgram() {
    if (WindowHost::instance().closing) return;
    skipCloseQuery_ = true;
    close();
}

void TVellocF::closeEvent(QCloseEvent* event) {
    if (!skipCloseQuery_ && closeQuery && !closeQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // FormClose: end the waits and release the interpreter when it is done.
    WindowHost& host = WindowHost::instance();
    host.closing = true;
    host.setInterrupt();
    // A report or dialog window still open (a close request from another
    // program) would hold the run, and with it the process, for ever.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    Timer2.start();
}

void TVellocF::releaseInterpreter() {
    WindowHost& host = WindowHost::instance();
    if (!host.interpreter) return;
    if (exitCode_ == 0) {
        if (host.interpreter->hadError())
            exitCode_ = kExitRuntimeError;
        else if (host.interpreter->requestedExit())
            exitCode_ = *host.interpreter->requestedExit();
    }
    delete host.interpreter;
    host.interpreter = nullptr;
    std::string report = DeleteExtractedFiles(host.extracted);
    if (!report.empty()) errorBox(report);
}

void TVellocF::Timer2Timer() {
    WindowHost& host = WindowHost::instance();
    if (host.interpreter) {
        if (host.interpreter->finished() && host.running == 0) releaseInterpreter();
        return;
    }
    if (host.running == 0 && !Timer1) {
        Timer2.stop();
        QCoreApplication::quit();
    }
}

std::unique_ptr<QMessageBox> MakeLeakBox(int64_t forgotten) {
    return std::make_unique<QMessageBox>(
        QMessageBox::Warning, Ui("メモリーリークエラー"),
        ToQt(std::to_string(forgotten) + SJIS(" 回メモリーを解放し忘れています")), QMessageBox::Ok);
}

void ReportLeaksInWindow() {
    int64_t live = LeakCounter::Live();
    if (live <= 5) return;
    MakeLeakBox(live - 5)->exec();
}

} // namespace velloc
