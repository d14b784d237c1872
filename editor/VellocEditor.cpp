// VellocEditor: the editor's program. It makes the main window over the
// folders of the running program and hands it the command line.
//
//   VellocEditor [file]            open the editor (on the file)
//   VellocEditor --help | --version
//                                  print and exit, without a window
#include <QApplication>
#include <QMessageBox>

#include <clocale>
#include <cstring>
#include <exception>

#include "editor/EditorMain.h"
#include "platform/Console.h"
#include "platform/Encoding.h"

namespace {

// Answered before any window exists, so that they work without a display.
bool AnswersAlone(int argc, char** argv) {
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        velloc::console::Write(
            SJIS("使い方: VellocEditor [ファイル]\r\n"
                 "\r\n"
                 "  VellocEditor             エディタを開く (書きかけ保存したテキストがあれば戻す)\r\n"
                 "  VellocEditor prog.vel    prog.vel を開く\r\n"
                 "  VellocEditor --help | --version\r\n"
                 "\r\n"
                 "ファイルは UTF-8 (BOM 付き、または UTF-8 の多バイト文字を含むもの) か\r\n"
                 "Shift-JIS として読み、読んだときの文字コードで保存します。\r\n"));
    } else if (std::strcmp(argv[1], "--version") == 0) {
        velloc::console::Write("VellocEditor " VELLOC_VERSION "\r\n");
    } else {
        return false;
    }
    velloc::console::Finish();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    if (AnswersAlone(argc, argv)) return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VellocEditor"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    try {
        velloc::TEditorM window(velloc::EditorFolders::ForRunningProgram(), arguments);
        window.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(
            nullptr, QStringLiteral("エラー"),
            QStringLiteral("エディタを起動できません。\r\n原因:%1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}
