// TMResult, the Results window: the end of a compile with the optimizer's
// errors, shown modally by the driver after "-s" and when the optimizer
// rejects a program.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace velloc {

// The report's lines: "コンパイル終了!", an empty line, "最適化結果:エラー "
// with the count and "個", then every error line (Shift-JIS).
std::vector<std::string> ResultLines(const std::vector<std::string>& optimizerErrors);

class TMResult : public QDialog {
  public:
    explicit TMResult(QWidget* parent = nullptr);
    void setReport(const std::vector<std::string>& optimizerErrors);

    QPlainTextEdit* Memo1;
    QPushButton* Button1;
};

// Creates a Results window, fills it, shows it modally and destroys it.
void ShowResults(QWidget* parent, const std::vector<std::string>& optimizerErrors);

} // namespace velloc
