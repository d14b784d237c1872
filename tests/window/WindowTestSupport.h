// Helpers of the windowed tests: compiling a program for the windowed
// runtime, running it in this process with Velloc's profile, reading its
// variables, and acting on the modal window that the program opens (found
// as the application's active modal widget, as a user would meet it).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "compiler/Compiler.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"
#include "runtime-window/WindowCommands.h"
#include "runtime-window/WindowHost.h"

namespace velloc::test {

// source is UTF-8 with LF line ends; compiled with the windowed profile.
// The diagnostics, if any, go to *diagnostics (UTF-8) when it is given.
inline std::vector<std::string> CompileWindowed(const std::string& source,
                                                std::string* diagnostics = nullptr) {
    std::string sjis = Utf8ToCp932(source);
    std::string crlf;
    for (char c : sjis) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    std::vector<std::string> code;
    TSyntax syntax(VellocProfile());
    syntax.SetDiagnosticsSink([diagnostics](const TErrorList& list) {
        if (diagnostics) *diagnostics += Cp932ToUtf8(list.Text());
    });
    syntax.Compile(code, crlf);
    return code;
}

// An interpreter over a program, installed as the runtime's current one:
// a source compiled with Velloc's profile, or a compiled program with a
// profile of the caller's (which must outlive the run) and the packed files
// it brings along.
class WindowedRun {
  public:
    explicit WindowedRun(const std::string& source) : WindowedRun(CompileWindowed(source), VellocProfile()) {}
    WindowedRun(std::vector<std::string> code, const RuntimeProfile& profile, ExtractedFiles extracted = {}) {
        EXPECT_FALSE(code.empty()) << "the program does not compile";
        interpreter_ = std::make_unique<TZelmont>(std::move(code), profile, std::move(extracted));
        WindowHost::instance().interpreter = interpreter_.get();
        WindowHost::instance().closing = false;
    }
    ~WindowedRun() { WindowHost::instance().interpreter = nullptr; }
    WindowedRun(const WindowedRun&) = delete;
    WindowedRun& operator=(const WindowedRun&) = delete;
    void run() {
        ++WindowHost::instance().running;
        interpreter_->Run();
        --WindowHost::instance().running;
    }
    // A variable's value as UTF-8, or "<none>".
    std::string var(const char* name) {
        TVarNode* node = interpreter_->FindVisible(name);
        return node ? Cp932ToUtf8(node->value.str()) : "<none>";
    }
    // The live instance whose object number a variable holds, as T.
    template <typename T> T* object(const char* name) {
        TVarNode* node = interpreter_->FindVisible(name);
        int64_t number;
        if (!node || !node->value.integerText(number)) return nullptr;
        auto& instances = interpreter_->system().instances;
        auto it = instances.find(number);
        return it == instances.end() ? nullptr : dynamic_cast<T*>(it->second);
    }
    TZelmont& interpreter() { return *interpreter_; }

  private:
    std::unique_ptr<TZelmont> interpreter_;
};

// Calls act with the next modal window once one is open (polling the
// event loop, which the modal window's own loop runs).
inline void WhenModal(std::function<void(QWidget*)> act, int attempts = 250) {
    QTimer::singleShot(20, [act, attempts] {
        QWidget* w = QApplication::activeModalWidget();
        // A modal window that is open but not (yet) active is found among
        // the visible top-level windows.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!w && top->isVisible() && top->isModal()) w = top;
        if (w) {
            act(w);
            // A window that the action should have closed and did not is
            // closed here, so that the test fails instead of waiting.
            QPointer<QWidget> acted(w);
            QTimer::singleShot(20000, [acted] {
                if (!acted || !acted->isVisible()) return;
                ADD_FAILURE() << "the modal window stayed open";
                if (auto* dialog = qobject_cast<QDialog*>(acted.data()))
                    dialog->reject();
                else
                    acted->close();
            });
        } else if (attempts > 0) {
            WhenModal(act, attempts - 1);
        } else {
            ADD_FAILURE() << "no modal window opened";
        }
    });
}

// Chooses in a file dialog: the folder, then the name box's text (one name,
// or several each in quotation marks), accepted as it stands. The dialog's
// own checks in accept() wait for its folder listing, which comes from a
// thread and may arrive after the test acts (and, arriving, may change the
// name box), so the text is set last and the dialog is ended directly.
inline void ChooseInFileDialog(QFileDialog* dialog, const std::string& folder, const QString& names) {
    dialog->setDirectory(QString::fromStdString(folder));
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(names);
    QMetaObject::invokeMethod(dialog, "done", Q_ARG(int, QDialog::Accepted));
}

} // namespace velloc::test

namespace velloc::test {

// The instruction lines of a code block with this body, as a script's
// event property would receive them (Shift-JIS).
inline std::string HandlerText(const std::string& body) {
    auto code = CompileWindowed("h = {\n" + body + "\n}\n");
    TZelmont interpreter(std::move(code), VellocProfile());
    interpreter.Run();
    TVarNode* node = interpreter.FindVisible("h");
    return node ? node->value.str() : std::string();
}

} // namespace velloc::test
