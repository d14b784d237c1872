/*
 * Builds the modal compile error dialog: a bold summary label over a read-only, non-wrapping list
 * of the diagnostics, and a Close button that accepts it. ShowCompileErrors makes the dialog on
 * the stack, fills it from a TErrorList through setDiagnostics and blocks in exec until it is
 * closed.
 */
#include "runtime-window/CompileErrorWin.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include "compiler/Diagnostics.h"
#include "engine/TextHelpers.h"
#include "platform/Encoding.h"
#include "runtime-window/FaceNames.h"
#include "windowclasses/WindowText.h"

namespace velloc {

std::string CompileErrorSummary(int count) {
    // FormatMessage puts the count in place of %d; with 3 the summary reads "エラー: 3
    // 個のエラーが見つかりました。".
    return FormatMessage(SJIS("エラー: %d 個のエラーが見つかりました。"), {std::to_string(count)});
}

TCompileErrorWin::TCompileErrorWin(QWidget* parent) : QDialog(parent) {
    setObjectName("TErrorWin");
    setWindowTitle(Ui("コンパイルエラー"));
    setModal(true);
    setFont(WindowsFont(kFacePGothic, 12, true));
    // The size is fixed and every child below gets an absolute geometry, so nothing reflows; the
    // positions assume 548 by 227.
    setFixedSize(548, 227);
    summary = new QLabel(this);
    summary->setObjectName("summary");
    summary->setFont(WindowsFont(kFacePGothic, 16, true));
    summary->setGeometry(12, 8, 524, 24);
    lines = new QPlainTextEdit(this);
    lines->setObjectName("lines");
    lines->setReadOnly(true);
    lines->setFont(WindowsFont(kFaceUIGothic, 13, true));
    lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    lines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lines->setGeometry(8, 40, 532, 142);
    closeButton = new QPushButton("Close", this);
    closeButton->setObjectName("closeButton");
    closeButton->setGeometry(465, 192, 75, 25);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TCompileErrorWin::setDiagnostics(const TErrorList& errors) {
    summary->setText(ToQt(CompileErrorSummary(errors.Count())));
    QStringList text;
    // Each diagnostic becomes one line of the text box, joined with newlines.
    for (const std::string& line : errors.Lines()) text << ToQt(line);
    lines->setPlainText(text.join('\n'));
}

void ShowCompileErrors(QWidget* parent, const TErrorList& errors) {
    TCompileErrorWin window(parent);
    window.setDiagnostics(errors);
    window.exec();
}

} // namespace velloc
