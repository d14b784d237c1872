// Renders each window of the windowed runtime to a PNG file, with Qt's
// offscreen platform, for the pictures in docs/images/:
//   velloc_render_windows <folder>
// The Results window with two optimizer errors, the compile error window of
// a source with two errors, both pages of the exception window of a program
// that divides by zero, and the confirm box.
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/Compiler.h"
#include "compiler/Diagnostics.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"
#include "runtime-window/CompileErrorWin.h"
#include "runtime-window/FaceNames.h"
#include "runtime-window/ResultMain.h"
#include "runtime-window/WindowCommands.h"
#include "runtime-window/WindowProfile.h"
#include "runtime-window/WindowText.h"
#include "runtime-window/ZelErrorWin.h"

using namespace velloc;

namespace {

std::string sjisLines(const char* utf8) {
    std::string out;
    for (char c : Utf8ToCp932(utf8)) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool save(QWidget& window, const QString& folder, const char* name) {
    window.show();
    QApplication::processEvents();
    QString path = folder + "/" + name;
    bool ok = window.grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toUtf8().constData());
    window.hide();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    MapWindowsFaceNames();
    if (argc != 2) {
        std::fprintf(stderr, "usage: velloc_render_windows <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = true;

    TMResult results;
    results.setReport({Utf8ToCp932("[エラー]: 12 飛び先`40`がありません。"),
                       Utf8ToCp932("[エラー]: 15 `pos`の飛び先が見つかりません。")});
    ok &= save(results, folder, "results.png");

    TErrorList errors;
    {
        std::vector<std::string> code;
        TSyntax syntax(VellocProfile());
        syntax.SetDiagnosticsSink([&](const TErrorList& e) { errors = e; });
        syntax.Compile(code, sjisLines("x = )\ny = 2\nfor (i = 0 i < 3; i++) {\n}\n"));
    }
    TCompileErrorWin compileErrors;
    compileErrors.setDiagnostics(errors);
    ok &= save(compileErrors, folder, "compile-errors.png");

    RuntimeErrorReport report;
    RuntimeProfile profile = WindowProfile();
    profile.addCommands(WindowCommandBodies());
    profile.runtimeError = [&](TZelmont& z, int64_t line, const std::string& message) {
        report = MakeErrorReport(z, line, message);
    };
    {
        std::vector<std::string> code;
        TSyntax syntax(profile);
        syntax.Compile(code,
                       sjisLines("total = 0\nfor (i = 1; i <= 3; i = i + 1) {\n    total = total + i\n}\n"
                                 "names = \"山田\\r\\n佐藤\"\nrest = total / (i - 4)\n"));
        TZelmont interpreter(std::move(code), profile);
        interpreter.Run();
    }
    TZel_ErrorWin exception;
    exception.setReport(report);
    ok &= save(exception, folder, "exception-error.png");
    exception.tabs->setCurrentIndex(1);
    ok &= save(exception, folder, "exception-source.png");

    QMessageBox confirm(QMessageBox::Information, Ui("情報"), Ui("保存しますか?"));
    confirm.addButton(Ui("はい(&Y)"), QMessageBox::YesRole);
    confirm.addButton(Ui("いいえ(&N)"), QMessageBox::NoRole);
    confirm.addButton(Ui("キャンセル"), QMessageBox::RejectRole);
    ok &= save(confirm, folder, "confirm.png");
    return ok ? 0 : 1;
}
