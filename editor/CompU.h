// The make-executable dialog (TComp): the user collects the files to pack,
// edits the name of the stand-alone program and presses OK; the dialog writes
// the editor's text to a file and starts the windowed runtime with "-e",
// which compiles it and builds the program. The editor does not wait for it.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace velloc {

class TEditorM;

class TComp : public QDialog {
    Q_OBJECT
  public:
    explicit TComp(TEditorM* main);

    QListWidget* ListBox1() const { return listBox1_; }
    QLabel* Label2() const { return label2_; }
    QLabel* Label3() const { return label3_; }
    QCheckBox* CheckBox1() const { return checkBox1_; }
    QLineEdit* Edit1() const { return edit1_; }
    QPushButton* Button1() const { return button1_; }
    QPushButton* Button2() const { return button2_; }
    QMenu* PopupMenu1() const { return popupMenu1_; }

    // The proposed name of the program: beside the source, named like it
    // without an extension, as an absolute path.
    std::string ProposedName() const;
    // Adds files as a drop does: each existing file in order; the first that
    // is not a file is reported and it and the rest are ignored.
    void DropFiles(const QStringList& paths);
    bool AddFile(const QString& path);
    void A1Click();
    void D1Click();
    void C1Click();
    void Button1Click();
    void Button2Click();

  protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void ListBox1Click();
    void UpdateTotals();

    TEditorM* main_;
    QListWidget* listBox1_;
    QLabel* label2_;
    QLabel* label3_;
    QCheckBox* checkBox1_;
    QLineEdit* edit1_;
    QPushButton* button1_;
    QPushButton* button2_;
    QMenu* popupMenu1_;
    QAction* removeItem_;
    int64_t totalKilobytes_ = 0;
    int64_t totalBytes_ = 0;
};

} // namespace velloc
