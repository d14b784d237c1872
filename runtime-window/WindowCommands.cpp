/*
 * Implements the windowed runtime's command bodies and the profile that carries them. Each body
 * takes its arguments off the frame with TakeArg or TakeInt and returns at once when that fails.
 * It gives its answer with SetResult. After any modal box, dialog or wait, it checks WindowHost's
 * closing flag, so that a run resumed after the main window closed stops at the end of its code
 * list. VellocProfile builds the profile once from these bodies in kBodies, the window classes,
 * the start-up variables and the run-time error report.
 */
#include "runtime-window/WindowCommands.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "builtins/Commands.h"
#include "engine/CallContext.h"
#include "engine/Debug.h"
#include "engine/HostFailure.h"
#include "engine/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Encoding.h"
#include "runtime-window/FileDialogFilter.h"
#include "runtime-window/WindowHost.h"
#include "runtime-window/WindowMessages.h"
#include "runtime-window/WindowProfile.h"
#include "runtime-window/ZelErrorWin.h"
#include "windowclasses/MainFormClass.h"
#include "windowclasses/MainWindow.h"
#include "windowclasses/WindowClasses.h"
#include "windowclasses/WindowText.h"

namespace velloc {

namespace {

// After the main window has closed, a run that comes back to a command ends
// there: the line past the end stops the loop, as at the program's end.
bool endRunIfClosing(TZelBase& f, TZelSystem& s) {
    // Only a closed main window ends the run; otherwise execution goes on at the next line.
    if (!WindowHost::instance().closing) return false;
    // Pointing the current line one past the last entry makes the interpreter's loop stop as if
    // the program had ended, e.g. a 120-line code list gets 120.
    f.currentLine = static_cast<int64_t>(Interpreter(s).codeList().size());
    return true;
}

void Cmd_Mes(CallContext& c) {
    TZelBase& f = c.frame;
    TZelSystem& s = c.system;
    Value text;
    if (!TakeArg(f, s, text, "Mes")) return;
    QMessageBox box(QMessageBox::NoIcon, "Velloc", ToQt(text.str()).replace("\r\n", "\n"), QMessageBox::Ok);
    box.exec();
    // The box may have been rejected by the main window's closeEvent, which rejects every visible
    // modal dialog, so the run must not continue.
    endRunIfClosing(f, s);
}

void Cmd_Confirm(CallContext& c) {
    TZelBase& f = c.frame;
    TZelSystem& s = c.system;
    Value flag, text;
    if (!TakeArg(f, s, flag, "Confirm") || !TakeArg(f, s, text, "Confirm")) return;
    bool withCancel = IsTrue(flag.str());
    QMessageBox box(QMessageBox::Information, Ui("情報"), ToQt(text.str()).replace("\r\n", "\n"));
    QPushButton* yes = box.addButton(Ui("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(Ui("いいえ(&N)"), QMessageBox::NoRole);
    QPushButton* cancel = withCancel ? box.addButton(Ui("キャンセル"), QMessageBox::RejectRole) : nullptr;
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel ? cancel : no);
    box.exec();
    QAbstractButton* chosen = box.clickedButton();
    // Yes gives "6" and No gives "7"; anything else, such as Cancel, Escape while Cancel is shown,
    // or a box rejected on close, gives "2".
    const char* code = chosen == yes ? "6" : chosen == no ? "7" : "2";
    // Without a Cancel button there is no "2": Escape (mapped to No) or a box closed any other way
    // counts as No.
    if (!cancel && chosen != yes) code = "7";
    SetResult(f, Value(code));
    endRunIfClosing(f, s);
}

// Lets the window system deliver events until the count has passed, an
// event has run (the interrupt mark) or the main window has closed. Between
// events the thread sleeps in the event loop; a timer wakes it at the end.
void Cmd_Wait(CallContext& c) {
    TZelBase& f = c.frame;
    TZelSystem& s = c.system;
    int32_t count;
    if (!TakeInt(f, s, count, "Wait")) return;
    // A negative count waits as long as its absolute value, so -300 and 300 both give a span of
    // 300; widening to 64 bits keeps the most negative int32 from overflowing.
    int64_t span = count < 0 ? -static_cast<int64_t>(count) : count;
    WindowHost& host = WindowHost::instance();
    const uint32_t start = MillisecondClock();
    // Pending events are delivered first and the interrupt mark is cleared after them, so only
    // events during the wait end it.
    QApplication::processEvents();
    host.interrupt = false;
    while (!host.interrupt && !host.closing) {
        // The unsigned 32-bit subtraction keeps the elapsed time right when the clock wraps
        // between start and now.
        int64_t elapsed = static_cast<uint32_t>(MillisecondClock() - start);
        if (elapsed >= span) break;
        QEventLoop loop;
        // The timer quits this loop when the remaining span has passed; setInterrupt quits it
        // earlier through the waits list.
        QTimer::singleShot(static_cast<int>(span - elapsed), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        // The stack of loops lets a wait inside an event handler nest within an outer wait, and
        // setInterrupt quits all of them.
        host.waits.push_back(&loop);
        loop.exec();
        host.waits.pop_back();
    }
    endRunIfClosing(f, s);
}

QString joinLines(const QStringList& files) {
    QString out;
    // Each path ends in CRLF, so two files give "a\r\nb\r\n" and an empty list gives the empty
    // string.
    for (const QString& file : files) out += file + "\r\n";
    return out;
}

void Cmd_OpenDialog(CallContext& c) {
    TZelBase& f = c.frame;
    TZelSystem& s = c.system;
    Value filter;
    if (!TakeArg(f, s, filter, "OpenDialog")) return;
    QFileDialog dialog(MainWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(QtNameFilters(ToQt(filter.str())));
    QStringList chosen;
    // Only an accepted dialog fills the list; a cancelled one returns the empty string.
    if (dialog.exec() == QDialog::Accepted) chosen = dialog.selectedFiles();
    SetResult(f, Value(FromQt(joinLines(chosen))));
    endRunIfClosing(f, s);
}

void Cmd_SaveDialog(CallContext& c) {
    TZelBase& f = c.frame;
    TZelSystem& s = c.system;
    Value filter;
    if (!TakeArg(f, s, filter, "SaveDialog")) return;
    std::string extension;
    // A filter this helper rejects becomes a HostFailure, which the host's run or handler runner
    // turns into the application exception box and the end of the process.
    if (!SaveDialogDefaultExtension(filter.str(), extension))
        throw HostFailure(
            FormatMessage(SJIS("ファイルダイアログのフィルタ`%s`が不正です。"), {filter.str()}));
    QFileDialog dialog(MainWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(QtNameFilters(ToQt(filter.str())));
    // A default suffix is set only for a non-empty extension without '*' or '?'; otherwise the
    // name stays as typed.
    if (!extension.empty() && extension.find_first_of("*?") == std::string::npos)
        dialog.setDefaultSuffix(ToQt(extension));
    QStringList chosen;
    // Only the first selected file is returned, in the same CRLF-ended form as opendialog.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen << dialog.selectedFiles().first();
    SetResult(f, Value(FromQt(joinLines(chosen))));
    endRunIfClosing(f, s);
}

void Cmd_Close(CallContext&) {
    // This goes through closeEvent, so the script's close query may refuse; the command does not
    // end the run itself.
    if (QWidget* main = MainWindow()) main->close();
}

void Cmd_Error(CallContext& c) {
    TZelBase& f = c.frame;
    TZelSystem& s = c.system;
    Value text;
    if (!TakeArg(f, s, text, "Error")) return;
    std::string message;
    // For example, "100%%" becomes "100%", while "%d" has no value to format and fails.
    if (!FormatWithoutValues(text.str(), message))
        throw HostFailure(FormatMessage(SJIS("書式`%s`には値がありません。"), {text.str()}));
    Interpreter(s).ReportError(message);
}

bool readInteger(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Only base 10 is read; overflow sets errno, and trailing text leaves end short of the
    // terminator, so both are rejected.
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

void Cmd_SendMessage(CallContext& c) {
    TZelBase& f = c.frame;
    TZelSystem& s = c.system;
    Value lparam, wparam;
    int32_t message, window;
    // The arguments are taken in the order lparam, wparam, message, window.
    if (!TakeArg(f, s, lparam, "SendMessage") || !TakeArg(f, s, wparam, "SendMessage")) return;
    if (!TakeInt(f, s, message, "SendMessage")) return;
    if (!TakeInt(f, s, window, "SendMessage")) return;
    int64_t w = 0;
    // A wparam that is not a whole decimal number becomes 0.
    if (!readInteger(wparam.str(), w)) w = 0;
    int64_t result = SendWindowMessage(window, message, w, lparam.str());
    SetResult(f, Value(std::to_string(result)));
}

// Each entry gives the command's name, its argument signature string and its body.
const CommandEntry kBodies[] = {
    Command("mes", "n", Cmd_Mes),
    Command("confirm", "nn", Cmd_Confirm),
    Command("wait", "n", Cmd_Wait),
    Command("opendialog", "n", Cmd_OpenDialog),
    Command("savedialog", "n", Cmd_SaveDialog),
    Command("close", "", Cmd_Close),
    Command("error", "n", Cmd_Error),
    Command("sendmessage", "nnnn", Cmd_SendMessage),
};

} // namespace

std::span<const CommandEntry> WindowCommandBodies() {
    return kBodies;
}

bool FormatWithoutValues(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A lone '%' at the very end is dropped, so "50%" gives "50".
        if (i + 1 == text.size()) break;
        if (text[i + 1] != '%') return false;
        out += '%';
        ++i;
    }
    return true;
}

const RuntimeProfile& VellocProfile() {
    // The profile is built on the first call only, and every later call returns the same one.
    static const RuntimeProfile profile = [] {
        RuntimeProfile p = WindowProfile();
        p.addCommands(WindowCommandBodies());
        AddWindowClasses(p);
        // What every windowed program finds from the start: the variable
        // "canclose" and the main-form object under "mainform".
        p.prepare = [](TZelmont& interpreter) {
            // canclose starts as "1", so WindowHost::canClose lets the window close once the main
            // program has finished.
            interpreter.AssignLocal(interpreter.Key("canclose"), Value("1"), {});
            MakeMainFormObject(interpreter);
        };
        // With error debugging on, the bare message goes to standard error; otherwise it is
        // prefixed by the report's place when the report has one.
        p.runtimeError = [](TZelmont& interpreter, int64_t line, const std::string& message) {
            RuntimeErrorReport report = MakeErrorReport(interpreter, line, message);
            // Standard error names the place too, as the console runtime's does.
            if (Debug::Enabled(Debug::Errors))
                console::WriteError(message + "\r\n");
            else if (!report.place.empty())
                console::WriteError(report.place + ": " + message + "\r\n");
            ShowRuntimeError(MainWindow(), report);
        };
        return p;
    }();
    return profile;
}

} // namespace velloc
