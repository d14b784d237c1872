/*
 * Builds and shows the modal run-time exception window. MakeErrorReport takes a snapshot from the
 * interpreter when it fails: the message, the line, its place, the source lines, the current
 * frame's main stack and a text dump of its registers. setReport copies that report into the two
 * tab pages. ShowRuntimeError joins the steps: it builds the dialog, fills it and runs it modally.
 * The constructor creates every widget once at a fixed position, and setReport clears the lists
 * before refilling them.
 */
#include "runtime-window/ZelErrorWin.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "engine/TextHelpers.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"
#include "runtime-window/FaceNames.h"
#include "windowclasses/WindowText.h"

namespace velloc {

RuntimeErrorReport MakeErrorReport(TZelmont& interpreter, int64_t line, const std::string& message) {
    RuntimeErrorReport report;
    report.message = message;
    report.line = line;
    const ProgramOrigin& origin = interpreter.profile().origin;
    // The place is described only when the program's file name or its line map is known; otherwise
    // it stays empty, and setReport then adds no place line to the message.
    if (!origin.fileName.empty() || !origin.map.empty()) report.place = DescribeLine(origin, line);
    TZelSystem& system = interpreter.system();
    report.sourceLines = system.sourceLines;
    // With no current frame the stack and register dump stay empty, while the message, line and
    // source lines are still filled.
    if (TZelBase* f = system.current()) {
        for (size_t i = 0; i < f->mainStack.size(); ++i) report.stack.push_back(f->mainStack.at(i).str());
        // "obj", the object stack; "mct" and "cnt" with the loop registers;
        // "lst" and the loop list; "ary" and the subscripts; CR LF after each.
        std::string& r = report.registers;
        r += "obj\r\n";
        for (const Value& v : f->objects.items()) r += v.str() + "\r\n";
        // This text starts with CR LF, so an empty line separates the object list from the loop
        // registers.
        r += "\r\nmct\t" + f->loopLimit.str() + "\r\n";
        r += "cnt\t" + f->loopCounter.str() + "\r\n";
        r += "lst\r\n" + f->loopList.str() + "\r\n";
        r += "ary\r\n";
        for (const Value& v : f->subscripts.items()) r += v.str() + "\r\n";
    }
    return report;
}

TZel_ErrorWin::TZel_ErrorWin(QWidget* parent) : QDialog(parent) {
    setObjectName("TZel_ErrorWin");
    setWindowTitle(Ui("実行時例外"));
    setModal(true);
    setFont(WindowsFont(kFacePGothic, 9));
    // The size is fixed because every child sits at absolute coordinates and would not follow a
    // resize.
    setFixedSize(548, 317);

    tabs = new QTabWidget(this);
    tabs->setObjectName("tabs");
    tabs->setGeometry(0, 0, 548, 281);
    auto* errorPage = new QWidget;
    auto* sourcePage = new QWidget;
    tabs->addTab(errorPage, Ui("エラー"));
    tabs->addTab(sourcePage, Ui("ソース"));

    // Positions are the designed ones, less the tab bar's height, since the
    // pages start below it.
    const int top = 28;
    messageMemo = new QPlainTextEdit(errorPage);
    messageMemo->setObjectName("messageMemo");
    messageMemo->setReadOnly(true);
    messageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    messageMemo->setGeometry(8, 32 - top, 529, 241);

    auto* sourceLabel = new QLabel(Ui("ソース"), sourcePage);
    sourceLabel->move(12, 36 - top);
    lineLabel = new QLabel(sourcePage);
    lineLabel->setObjectName("lineLabel");
    lineLabel->setGeometry(56, 36 - top, 290, 16);
    sourceList = new QListWidget(sourcePage);
    sourceList->setObjectName("sourceList");
    sourceList->setGeometry(8, 56 - top, 345, 217);
    auto* stackLabel = new QLabel(Ui("スタック"), sourcePage);
    stackLabel->move(358, 36 - top);
    stackList = new QListWidget(sourcePage);
    stackList->setObjectName("stackList");
    stackList->setGeometry(356, 56 - top, 181, 109);
    auto* registerLabel = new QLabel(Ui("内部変数"), sourcePage);
    registerLabel->move(360, 170 - top);
    registerMemo = new QPlainTextEdit(sourcePage);
    registerMemo->setObjectName("registerMemo");
    registerMemo->setReadOnly(true);
    registerMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    registerMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    registerMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    registerMemo->setGeometry(356, 188 - top, 181, 85);

    closeButton = new QPushButton("Close", this);
    closeButton->setObjectName("closeButton");
    closeButton->setGeometry(464, 288, 75, 25);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TZel_ErrorWin::setReport(const RuntimeErrorReport& report) {
    std::string text = report.message;
    if (!report.place.empty()) text += "\r\n\r\n" + SJIS("場所: ") + report.place;
    // CR LF becomes LF here for the same reason as in the register memo below.
    messageMemo->setPlainText(ToQt(text).replace("\r\n", "\n"));
    lineLabel->setText(ToQt(FormatMessage(SJIS("%d 行目で例外発生"), {std::to_string(report.line)})));
    sourceList->clear();
    for (const std::string& line : report.sourceLines) sourceList->addItem(ToQt(line));
    if (report.line >= 0 && report.line < sourceList->count()) {
        sourceList->setCurrentRow(static_cast<int>(report.line));
        sourceList->scrollToItem(sourceList->currentItem(), QAbstractItemView::PositionAtCenter);
    }
    stackList->clear();
    for (const std::string& item : report.stack) stackList->addItem(ToQt(item));
    // Qt keeps a CR of CR LF as a character of its own: lines end at LF.
    registerMemo->setPlainText(ToQt(report.registers).replace("\r\n", "\n"));
    // The error page is brought to the front each time a report is set.
    tabs->setCurrentIndex(0);
}

void ShowRuntimeError(QWidget* parent, const RuntimeErrorReport& report) {
    // The dialog lives on the stack; exec blocks until Close accepts it, and the dialog is
    // destroyed on return.
    TZel_ErrorWin window(parent);
    window.setReport(report);
    window.exec();
}

} // namespace velloc
