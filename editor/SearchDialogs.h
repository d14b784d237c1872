// The find and replace dialogs of the editor: modeless, they keep their
// texts and options between uses and tell the main window what to do through
// their signals. The direction is "up" or "down" as in the desktop's own find
// dialog; down is the start-up choice.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velloc {

struct SearchOptions {
    QString text;
    QString replacement;
    bool down = true;
    bool matchCase = false;
    bool wholeWord = false;
    bool replaceAll = false;
};

class TFindDialog : public QDialog {
    Q_OBJECT
  public:
    // With replace, the dialog also has the replacement text and the replace
    // buttons.
    TFindDialog(QWidget* parent, bool replace);

    SearchOptions options() const;
    QLineEdit* findEdit() const { return findEdit_; }
    QLineEdit* replaceEdit() const { return replaceEdit_; }
    QCheckBox* matchCaseBox() const { return matchCase_; }
    QCheckBox* wholeWordBox() const { return wholeWord_; }
    QRadioButton* upButton() const { return up_; }
    QRadioButton* downButton() const { return down_; }
    QPushButton* findNextButton() const { return findNext_; }
    QPushButton* replaceButton() const { return replace_; }
    QPushButton* replaceAllButton() const { return replaceAll_; }

  signals:
    void find();
    void replace(bool all);

  private:
    QLineEdit* findEdit_ = nullptr;
    QLineEdit* replaceEdit_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QCheckBox* wholeWord_ = nullptr;
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
    QPushButton* findNext_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* replaceAll_ = nullptr;
};

} // namespace velloc
