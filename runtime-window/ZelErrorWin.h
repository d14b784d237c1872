// TZel_ErrorWin, the exception window of the windowed runtime: a run-time
// error's message on the page "エラー", and on the page "ソース" the code list
// with the failing line selected, the current frame's main stack and the
// registers. Shown modally by the run-time error report.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace velloc {

class TZelmont;

// What the window shows, taken from the interpreter at the moment of the
// error (Shift-JIS texts).
struct RuntimeErrorReport {
    std::string message;
    int64_t line = 0; // 0-based index of the failing line in sourceLines
    // "file:line" of the failing line: the source file and line when the
    // program was compiled in this run, else the program's file and the
    // code-list line; "" when the program's file is not known.
    std::string place;
    std::vector<std::string> sourceLines;
    std::vector<std::string> stack;
    std::string registers;
};

RuntimeErrorReport MakeErrorReport(TZelmont& interpreter, int64_t line, const std::string& message);

class TZel_ErrorWin : public QDialog {
  public:
    explicit TZel_ErrorWin(QWidget* parent = nullptr);
    void setReport(const RuntimeErrorReport& report);

    QTabWidget* tabs;
    QPlainTextEdit* messageMemo;
    QLabel* lineLabel;
    QListWidget* sourceList;
    QListWidget* stackList;
    QPlainTextEdit* registerMemo;
    QPushButton* closeButton;
};

void ShowRuntimeError(QWidget* parent, const RuntimeErrorReport& report);

} // namespace velloc
