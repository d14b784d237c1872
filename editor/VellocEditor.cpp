// VellocEditor: the editor's program. It makes the main window over the
// folders of the running program and hands it the command line.
#include <QApplication>
#include <QMessageBox>

#include <exception>

#include "editor/EditorMain.h"

int main(int argc, char** argv) {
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
