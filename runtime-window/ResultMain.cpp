/*
 * Builds the Results dialog: a memo filled with the compile-end report from ResultLines, and a
 * close button. ShowResults makes the dialog on the stack, fills it with setReport and blocks in
 * exec until it is closed.
 */
#include "runtime-window/ResultMain.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/Encoding.h"
#include "runtime-window/FaceNames.h"
#include "windowclasses/WindowText.h"

namespace velloc {

std::vector<std::string> ResultLines(const std::vector<std::string>& optimizerErrors) {
    std::vector<std::string> lines = {SJIS("コンパイル終了!"), "",
                                      SJIS("最適化結果:エラー ") + std::to_string(optimizerErrors.size()) +
                                          SJIS("個")};
    lines.insert(lines.end(), optimizerErrors.begin(), optimizerErrors.end());
    return lines;
}

TMResult::TMResult(QWidget* parent) : QDialog(parent) {
    setObjectName("TMResult");
    setWindowTitle("Results");
    setModal(true);
    setFont(WindowsFont(kFacePGothic, 9));
    setFixedSize(409, 271);
    // Unlike the compile error window's list, Memo1 is not set read-only.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(8, 8, 385, 189);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Button1 = new QPushButton(Ui("閉じる"), this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(160, 208, 89, 33);
    // The button ends the dialog with result 1 rather than through accept, so exec returns 1;
    // closing the window any other way gives reject's 0.
    connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
}

void TMResult::setReport(const std::vector<std::string>& optimizerErrors) {
    QStringList lines;
    for (const std::string& line : ResultLines(optimizerErrors)) lines << ToQt(line);
    Memo1->setPlainText(lines.join('\n'));
}

void ShowResults(QWidget* parent, const std::vector<std::string>& optimizerErrors) {
    TMResult window(parent);
    window.setReport(optimizerErrors);
    window.exec();
}

} // namespace velloc
