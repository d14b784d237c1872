// Renders each window of the windowed runtime to a PNG file, with Qt's
// offscreen platform, for the pictures in docs/images/:
//   velloc_render_windows <folder>
// The Results window with two optimizer errors, the compile error window of
// a source with two errors, both pages of the exception window of a program
// that divides by zero, the confirm box, the leak report, and what the window classes make:
// a menu bar with its drop-down, a pop-up menu, docked controls, buttons,
// memos, fonts, and the example programs examples/windowed/form.vel and
// examples/windowed/windows.vel (which uses every window class).
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compiler/Compiler.h"
#include "compiler/Diagnostics.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"
#include "runtime-window/CompileErrorWin.h"
#include "runtime-window/FaceNames.h"
#include "runtime-window/ResultMain.h"
#include "runtime-window/VellocMain.h"
#include "runtime-window/WindowCommands.h"
#include "runtime-window/WindowHost.h"
#include "runtime-window/WindowProfile.h"
#include "runtime-window/ZelErrorWin.h"
#include "windowclasses/MainWindow.h"
#include "windowclasses/MenuClasses.h"
#include "windowclasses/PopupMenuClass.h"
#include "windowclasses/WindowText.h"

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

// The live instance a variable of the program holds, as T.
template <typename T> T* objectOf(TZelmont& interpreter, const char* name) {
    TVarNode* node = interpreter.FindVisible(name);
    int64_t number;
    if (!node || !node->value.integerText(number)) return nullptr;
    auto it = interpreter.system().instances.find(number);
    return it == interpreter.system().instances.end() ? nullptr : dynamic_cast<T*>(it->second);
}

bool saveMenu(QMenu* menu, const QString& folder, const char* name) {
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    QString path = folder + "/" + name;
    bool ok = menu->grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toUtf8().constData());
    menu->hide();
    return ok;
}

// A menu bar (on a main window of its own, with its first drop-down) and a
// pop-up menu with a sub-menu, as a program builds them.
bool renderMenus(const QString& folder) {
    QWidget window;
    window.setWindowTitle("Velloc");
    window.resize(360, 120);
    SetMainWindow(&window);
    std::vector<std::string> code;
    TSyntax syntax(VellocProfile());
    syntax.Compile(code,
                   sjisLines("m = CMenu.create()\nmainform.menu = m\nf = m.createmenu(\"ファイル(&F)\")\n"
                             "f.createmenu(\"開く(&O)\")\nf.createmenu(\"保存(&S)\")\n"
                             "f.createmenu(\"終了(&X)\")\nm.createmenu(\"編集(&E)\")\n"
                             "m.createmenu(\"ヘルプ(&H)\")\np = CPopupMenu.create()\n"
                             "p.createmenu(\"切り取り(&T)\")\np.createmenu(\"コピー(&C)\")\n"
                             "s = p.createmenu(\"貼り付け(&P)\")\ns.createmenu(\"テキストのみ\")\n"));
    TZelmont interpreter(std::move(code), VellocProfile());
    interpreter.Run();
    auto* menu = objectOf<TObj_CMenu>(interpreter, "m");
    auto* popup = objectOf<TObj_CPopupMenu>(interpreter, "p");
    if (!menu || !popup) return false;
    bool ok = save(window, folder, "menu-bar.png");
    QMenu* dropDown = menu->bar->actions().front()->menu<QMenu*>();
    ok &= dropDown && saveMenu(dropDown, folder, "menu-drop-down.png");
    ok &= saveMenu(popup->menu, folder, "popup-menu.png");
    SetMainWindow(nullptr);
    return ok;
}

// Runs a windowed program (Shift-JIS, CR LF) in a stand-in main window of
// the given size and pictures that window as the program left it: the look
// of the window classes.
bool renderProgram(const QString& folder, const char* name, const std::string& source, QSize size) {
    QWidget main;
    main.setWindowTitle("Velloc");
    main.resize(size);
    SetMainWindow(&main);
    bool ok = false;
    {
        std::vector<std::string> code;
        TSyntax syntax(VellocProfile());
        syntax.Compile(code, source);
        const bool compiled = !code.empty();
        TZelmont interpreter(std::move(code), VellocProfile());
        WindowHost::instance().interpreter = &interpreter;
        interpreter.Run();
        if (!compiled || interpreter.hadError()) std::printf("FAILED to run the program of %s\n", name);
        ok = compiled && !interpreter.hadError() && save(main, folder, name);
        WindowHost::instance().interpreter = nullptr;
    }
    SetMainWindow(nullptr);
    return ok;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Docking, buttons, memos and fonts as small programs build them, and the
// example program of examples/windowed/.
bool renderWindowClasses(const QString& folder) {
    bool ok =
        renderProgram(folder, "window-layout.png",
                      sjisLines("t = CButton.create()\nt.text = \"top\"\nt.height = 30\nt.layout = \"top\"\n"
                                "b = CButton.create()\nb.text = \"bottom\"\nb.height = 30\n"
                                "b.layout = \"bottom\"\nl = CMemo.create()\nl.text = \"left\"\n"
                                "l.width = 90\nl.layout = \"left\"\nr = CMemo.create()\n"
                                "r.text = \"right\"\nr.width = 90\nr.layout = \"right\"\n"
                                "c = CMemo.create()\nc.text = \"client\"\nc.layout = \"client\"\n"),
                      QSize(400, 240));
    ok &= renderProgram(
        folder, "window-button.png",
        sjisLines("a = CButton.create()\na.text = \"OK\"\na.setpos(20, 20)\n"
                  "b = CButton.create()\nb.text = \"太字の大きな文字\"\nb.setrect(20, 60, 200, 36)\n"
                  "b.font.size = 13\nb.font.bold = 1\nc = CButton.create()\n"
                  "c.text = \"赤い文字\"\nc.setrect(20, 110, 120, 28)\nc.font.color = \"#C00000\"\n"
                  "d = CButton.create()\nd.text = \"押せません\"\nd.setrect(160, 110, 120, 28)\n"
                  "d.enabled = 0\n"),
        QSize(300, 160));
    ok &=
        renderProgram(folder, "window-memo.png",
                      sjisLines("a = CMemo.create()\na.setrect(10, 10, 200, 120)\na.scrollbars = \"both\"\n"
                                "a.text = \"一行目は横に長いので、横のスクロールバーで見ます。\\n二行目\\n"
                                "三行目\\n四行目\\n五行目\\n六行目\\n七行目\"\n"
                                "b = CMemo.create()\nb.setrect(220, 10, 170, 120)\nb.scrollbars = \"none\"\n"
                                "b.text = \"スクロールバーのないメモは、幅で折り返します。\"\n"
                                "b.font.family = \"ＭＳ ゴシック\"\n"),
                      QSize(400, 140));
    ok &= renderProgram(
        folder, "window-font.png",
        sjisLines("f = CFont.create()\nf.family = \"ＭＳ Ｐゴシック\"\nf.size = 14\n"
                  "f.color = \"#000080\"\nn = CButton.create()\nn.text = \"ＭＳ Ｐゴシック 14\"\n"
                  "n.setrect(10, 10, 220, 34)\nn.font = f\ni = CButton.create()\n"
                  "i.text = \"斜体 italic\"\ni.setrect(10, 54, 220, 28)\ni.font.italic = 1\n"
                  "u = CButton.create()\nu.text = \"下線 underline\"\nu.setrect(10, 92, 220, 28)\n"
                  "u.font.underline = 1\ns = CButton.create()\ns.text = \"取り消し線 strike\"\n"
                  "s.setrect(10, 130, 220, 28)\ns.font.strike = 1\ns.font.color = 255\n"),
        QSize(240, 168));
    ok &= renderProgram(folder, "window-form-example.png",
                        readFile(VELLOC_SOURCE_DIR "/examples/windowed/form.vel"), QSize(480, 320));
    ok &= renderProgram(folder, "windows-example.png",
                        readFile(VELLOC_SOURCE_DIR "/examples/windowed/windows.vel"), QSize(560, 400));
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

    ok &= save(*MakeLeakBox(12), folder, "leak-report.png");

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
        // As if compiled from a file: the report names its source line.
        profile.origin.fileName = "sum.vel";
        profile.origin.map = syntax.Map();
        profile.origin.map.files = {"sum.vel"}; // compiled from text, the map names no file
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
    ok &= renderMenus(folder);
    ok &= renderWindowClasses(folder);
    return ok ? 0 : 1;
}
