/*
 * Builds the settings dialog, fills it from the main window's settings and the current association
 * state, and saves it when OK passes its checks. Each runtime row pairs a check box meaning "use
 * the editor's folder" with a path field and a browse button, and CheckBoxClick enables the field
 * and the button only while the box is clear. OK resolves both folders through FolderOf and checks
 * that each holds its runtime with Validate. Only then does it write the settings, hand the
 * folders to the main window, register the associations and close. Cancel closes with nothing
 * written.
 */
#include "editor/SettingDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <sys/stat.h>

#include "editor/EditorMain.h"
#include "editor/FileAssociations.h"
#include "editor/RunCommands.h"

namespace velloc {

namespace {

QString textOf(const std::string& s) {
    return QString::fromStdString(s);
}

// stat follows symbolic links, so a link to a folder counts; any stat failure gives false.
bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Only a regular file counts, so a folder or a missing path named like the runtime fails.
bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

TSetting::TSetting(TEditorM* main) : QDialog(main), main_(main) {
    setObjectName(QStringLiteral("Setting"));
    setWindowTitle(QStringLiteral("設定"));
    setFixedSize(496, 321);

    // Each runtime: its name, then "エディタのパス", "パス", the folder and
    // "参照..." on one line.
    auto* runtimes = new QGroupBox(QStringLiteral("ランタイムのパス"));
    auto* grid = new QGridLayout(runtimes);
    // Each runtime takes two grid rows. The title label spans all four columns at row, and the
    // box, label, field and button sit at row + 1, which is why the second runtime starts at row
    // 2. The suffix builds the object names, e.g. "1" gives CheckBox1, Edit1 and Button1.
    auto runtimeRow = [this, grid](int row, const QString& title, QCheckBox*& box, QLineEdit*& edit,
                                   QPushButton*& browse, const char* suffix) {
        box = new QCheckBox(QStringLiteral("エディタのパス"));
        box->setObjectName(QStringLiteral("CheckBox") + QLatin1String(suffix));
        edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("Edit") + QLatin1String(suffix));
        browse = new QPushButton(QStringLiteral("参照..."));
        browse->setObjectName(QStringLiteral("Button") + QLatin1String(suffix));
        grid->addWidget(new QLabel(title), row, 0, 1, 4);
        grid->addWidget(box, row + 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("パス")), row + 1, 1);
        grid->addWidget(edit, row + 1, 2);
        grid->addWidget(browse, row + 1, 3);
    };
    runtimeRow(0, QStringLiteral("Vellocランタイム"), checkBox1_, edit1_, button1_, "1");
    runtimeRow(2, QStringLiteral("コンソール版Vellocランタイム"), checkBox2_, edit2_, button2_, "2");
    // Column 2, the path field, takes whatever width the other columns leave.
    grid->setColumnStretch(2, 1);

    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(runtimes);
    auto* associations = new QGroupBox(QStringLiteral("関連付け"));
    auto* assocLayout = new QVBoxLayout(associations);
    checkBox3_ = new QCheckBox(QStringLiteral(".vel (Vellocファイル) をVellocと関連付ける"));
    checkBox3_->setObjectName(QStringLiteral("CheckBox3"));
    checkBox4_ = new QCheckBox(QStringLiteral(".cvl (コンパイル済みVellocファイル) をVellocと関連付ける"));
    checkBox4_->setObjectName(QStringLiteral("CheckBox4"));
    assocLayout->addWidget(checkBox3_);
    assocLayout->addWidget(checkBox4_);
    pageLayout->addWidget(associations);
    pageLayout->addStretch();
    tabs->addTab(page, QStringLiteral("パス"));

    bitBtn1_ = new QPushButton(QStringLiteral("OK"));
    bitBtn1_->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button, OK is triggered by Enter in a field.
    bitBtn1_->setDefault(true);
    bitBtn2_ = new QPushButton(QStringLiteral("Cancel"));
    bitBtn2_->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bitBtn1_);
    buttons->addWidget(bitBtn2_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    // Creation: the editor folder in both boxes, then what the settings hold.
    const IniFile& ini = main_->Settings();
    const std::string editorFolder = main_->Folders().editorFolder;
    edit1_->setText(textOf(ini.readString("Path", "Velloc", editorFolder)));
    edit2_->setText(textOf(ini.readString("Path", "Console", editorFolder)));
    // With no saved choice the box starts checked, so a first run uses the editor's folder.
    checkBox1_->setChecked(ini.readBool("Path", "Default_Velloc", true));
    checkBox2_->setChecked(ini.readBool("Path", "Default_Console", true));
    // setChecked does not emit clicked, so the enabled states are set here once to match the
    // loaded boxes.
    CheckBoxClick(checkBox1_, edit1_, button1_);
    CheckBoxClick(checkBox2_, edit2_, button2_);
    // These two boxes show what the data folder holds now, not anything kept in the settings file.
    checkBox3_->setChecked(SourceAssociated(DataHome()));
    checkBox4_->setChecked(CompiledAssociated(DataHome()));

    connect(checkBox1_, &QCheckBox::clicked, this, [this] { CheckBoxClick(checkBox1_, edit1_, button1_); });
    connect(checkBox2_, &QCheckBox::clicked, this, [this] { CheckBoxClick(checkBox2_, edit2_, button2_); });
    connect(button1_, &QPushButton::clicked, this,
            [this] { Browse(edit1_, QStringLiteral("Velloc ランタイムの場所を選択してください。")); });
    connect(button2_, &QPushButton::clicked, this,
            [this] { Browse(edit2_, QStringLiteral("ConsoleVelloc ランタイムの場所を選択してください。")); });
    connect(bitBtn1_, &QPushButton::clicked, this, &TSetting::BitBtn1Click);
    // Cancel closes without writing anything.
    connect(bitBtn2_, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TSetting::DataHome() const {
    return UserDataHome();
}

// The field is enabled only while the box is clear, and the button copies the field's state, so
// the field must be set first.
void TSetting::CheckBoxClick(QCheckBox* box, QLineEdit* edit, QPushButton* browse) {
    edit->setEnabled(!box->isChecked());
    browse->setEnabled(edit->isEnabled());
}

// Opens a non-native, folder-only picker at the field's current text, with status as its look-in
// label. A picked folder replaces the field's text, with a trailing separator added; cancelling
// leaves the field as it was.
void TSetting::Browse(QLineEdit* edit, const QString& status) {
    QFileDialog dialog(this, QStringLiteral("フォルダ選択"));
    dialog.setObjectName(QStringLiteral("Folder"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setLabelText(QFileDialog::LookIn, status);
    dialog.setDirectory(edit->text());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edit->setText(textOf(WithSeparator(dialog.selectedFiles().first().toStdString())));
}

// A checked box ignores whatever the field holds; otherwise the field's text is first trimmed of
// surrounding blanks.
std::string TSetting::FolderOf(QCheckBox* useEditor, QLineEdit* edit) const {
    if (useEditor->isChecked()) return main_->Folders().editorFolder;
    // A folder typed without its trailing separator is the same folder.
    return WithSeparator(edit->text().trimmed().toStdString());
}

// The folder is checked before the program, so a missing folder gives one box, about the folder
// only. folder + program is a plain concatenation, which relies on FolderOf having given the
// folder its trailing separator.
bool TSetting::Validate(const std::string& folder, const char* program) {
    if (!isFolder(folder)) {
        QMessageBox::critical(this, QStringLiteral("エラー"),
                              QStringLiteral("フォルダ`%1`が見つかりません。").arg(textOf(folder)));
        return false;
    }
    if (!isFile(folder + program)) {
        QMessageBox::critical(this, QStringLiteral("エラー"),
                              QStringLiteral("フォルダ`%1`内にランタイムがありません。\r\n`%2`がありません。")
                                  .arg(textOf(folder), QString::fromLatin1(program)));
        return false;
    }
    return true;
}

// The two checks short-circuit: if the windowed folder fails, the console folder is not checked,
// and nothing is written unless both pass.
void TSetting::BitBtn1Click() {
    const std::string windowed = FolderOf(checkBox1_, edit1_);
    const std::string console = FolderOf(checkBox2_, edit2_);
    if (!Validate(windowed, kWindowedRuntime) || !Validate(console, kConsoleRuntime)) return;
    // The settings and the main window's folders are updated before the associations are written,
    // so a failed association below leaves them saved.
    IniFile& ini = main_->Settings();
    ini.writeString("Path", "Velloc", windowed);
    ini.writeString("Path", "Console", console);
    ini.writeBool("Path", "Default_Velloc", checkBox1_->isChecked());
    ini.writeBool("Path", "Default_Console", checkBox2_->isChecked());
    main_->SetRuntimeFolders(windowed, console);
    AssociationResult result =
        RegisterAssociations(DataHome(), checkBox3_->isChecked(), checkBox4_->isChecked(), windowed, console,
                             main_->Folders().editorFolder);
    // A failed association write is reported, but the dialog still closes as accepted.
    if (!result.ok) {
        QMessageBox::critical(
            this, QStringLiteral("エラー"),
            QStringLiteral("関連付けのファイル`%1`に書き込めません。").arg(textOf(result.failedPath)));
    }
    accept();
}

} // namespace velloc
