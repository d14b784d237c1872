// The compile error window: the summary "エラー: %d 個のエラーが見つかりました。"
// above every diagnostic line, shown modally when a compilation fails in the
// windowed runtime; compilation waits until it is closed.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velloc {

class TErrorList;

// The summary line for count diagnostics (Shift-JIS).
std::string CompileErrorSummary(int count);

class TCompileErrorWin : public QDialog {
  public:
    explicit TCompileErrorWin(QWidget* parent = nullptr);
    void setDiagnostics(const TErrorList& errors);

    QLabel* summary;
    QPlainTextEdit* lines;
    QPushButton* closeButton;
};

// The compiler's diagnostics sink of the windowed runtime.
void ShowCompileErrors(QWidget* parent, const TErrorList& errors);

} // namespace velloc
