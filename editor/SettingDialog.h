// The settings dialog (TSetting, caption "設定"): the folders of the two
// runtimes and the file associations. It is made once when the editor
// starts, reads "editor.ini" then, and keeps what was typed while hidden.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace velloc {

class TEditorM;

class TSetting : public QDialog {
    Q_OBJECT
  public:
    explicit TSetting(TEditorM* main);

    QCheckBox* CheckBox1() const { return checkBox1_; }
    QCheckBox* CheckBox2() const { return checkBox2_; }
    QCheckBox* CheckBox3() const { return checkBox3_; }
    QCheckBox* CheckBox4() const { return checkBox4_; }
    QLineEdit* Edit1() const { return edit1_; }
    QLineEdit* Edit2() const { return edit2_; }
    QPushButton* Button1() const { return button1_; }
    QPushButton* Button2() const { return button2_; }
    QPushButton* BitBtn1() const { return bitBtn1_; }
    QPushButton* BitBtn2() const { return bitBtn2_; }

    void BitBtn1Click();
    // The folder the desktop's data lives in ($XDG_DATA_HOME).
    std::string DataHome() const;

  private:
    void CheckBoxClick(QCheckBox* box, QLineEdit* edit, QPushButton* browse);
    void Browse(QLineEdit* edit, const QString& status);
    // The folder holds the program; otherwise an error box and false.
    bool Validate(const std::string& folder, const char* program);
    std::string FolderOf(QCheckBox* useEditor, QLineEdit* edit) const;

    TEditorM* main_;
    QCheckBox* checkBox1_;
    QCheckBox* checkBox2_;
    QCheckBox* checkBox3_;
    QCheckBox* checkBox4_;
    QLineEdit* edit1_;
    QLineEdit* edit2_;
    QPushButton* button1_;
    QPushButton* button2_;
    QPushButton* bitBtn1_;
    QPushButton* bitBtn2_;
};

} // namespace velloc
