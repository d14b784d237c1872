/*
 * Implements the make-executable dialog. Files reach the pack list by a drop, by the context
 * menu's add item, or through the file dialog. Each addition or removal of one file reads its size
 * with fileSize and updates totalKilobytes_ and totalBytes_, which UpdateTotals shows next to the
 * list's count. OK writes the editor's text to the source's name with the extension changed to
 * .cvl and checks that the windowed runtime exists. It then starts that runtime with the source,
 * the option word, the program name and each listed file, and clears the list. Cancel also clears
 * the list, and showEvent refills the name field, so each showing starts fresh.
 */
#include "editor/CompU.h"

#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/stat.h>

#include "editor/EditorMain.h"
#include "editor/RunCommands.h"
#include "platform/Encoding.h"
#include "platform/Process.h"

namespace velloc {

namespace {

// Converts a UTF-8 std::string to a QString; every path in this dialog is held as UTF-8 bytes.
QString textOf(const std::string& s) {
    return QString::fromStdString(s);
}

// The size of a file, or -1 when it cannot be read.
int64_t fileSize(const QString& path) {
    struct stat st {};
    // A folder, a device or a missing path all give -1, so only a regular file ever has a size
    // here.
    if (stat(path.toStdString().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

} // namespace

// Builds the fixed-size layout from top to bottom: the file group with the list and both size
// labels, then the name group, then the buttons. The dialog accepts drops but the list widget does
// not, so a drop over the list is handled by the dialog's dropEvent.
TComp::TComp(TEditorM* main) : QDialog(main), main_(main) {
    setObjectName(QStringLiteral("Comp"));
    setWindowTitle(QStringLiteral("実行形式ファイルの作成"));
    setFixedSize(437, 349);
    setAcceptDrops(true);

    auto* files = new QGroupBox(QStringLiteral("追加するファイル"));
    auto* filesLayout = new QVBoxLayout(files);
    auto* label1 = new QLabel(QStringLiteral("ドラッグ&ドロップで追加できます。"));
    label1->setObjectName(QStringLiteral("Label1"));
    listBox1_ = new QListWidget;
    listBox1_->setObjectName(QStringLiteral("ListBox1"));
    listBox1_->setContextMenuPolicy(Qt::CustomContextMenu);
    listBox1_->setAcceptDrops(false);
    label2_ = new QLabel(QStringLiteral("ファイル数: 0 個　計 0 KB( 0 Bytes)"));
    label2_->setObjectName(QStringLiteral("Label2"));
    label3_ = new QLabel(QStringLiteral("サイズ: 0 KB( 0 Bytes)"));
    label3_->setObjectName(QStringLiteral("Label3"));
    filesLayout->addWidget(label1);
    filesLayout->addWidget(listBox1_);
    auto* totals = new QHBoxLayout;
    totals->addWidget(label2_, 1);
    totals->addWidget(label3_);
    filesLayout->addLayout(totals);

    auto* name = new QGroupBox(QStringLiteral("ファイル名"));
    auto* nameLayout = new QVBoxLayout(name);
    checkBox1_ = new QCheckBox(QStringLiteral("コンパイルをする"));
    checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
    // The check box is display only: the user cannot change it, and Button1Click checks it.
    checkBox1_->setEnabled(false);
    edit1_ = new QLineEdit;
    edit1_->setObjectName(QStringLiteral("Edit1"));
    nameLayout->addWidget(checkBox1_);
    nameLayout->addWidget(edit1_);

    button1_ = new QPushButton(QStringLiteral("OK"));
    button1_->setObjectName(QStringLiteral("Button1"));
    button1_->setDefault(true);
    button2_ = new QPushButton(QStringLiteral("Cancel"));
    button2_->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button1_);
    buttons->addWidget(button2_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(files, 1);
    layout->addWidget(name);
    layout->addLayout(buttons);

    popupMenu1_ = new QMenu(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* add = popupMenu1_->addAction(QStringLiteral("リストに追加(&A)"));
    add->setObjectName(QStringLiteral("A1"));
    removeItem_ = popupMenu1_->addAction(QStringLiteral("リストから削除(&D)"));
    removeItem_->setObjectName(QStringLiteral("D1"));
    popupMenu1_->addSeparator();
    QAction* clear = popupMenu1_->addAction(QStringLiteral("リストをクリア(&C)"));
    clear->setObjectName(QStringLiteral("C1"));
    connect(add, &QAction::triggered, this, &TComp::A1Click);
    connect(removeItem_, &QAction::triggered, this, &TComp::D1Click);
    connect(clear, &QAction::triggered, this, &TComp::C1Click);
    // Removing is offered only when there is a current row and its item is also selected.
    // currentRow is tested first, so currentItem is never dereferenced when it is null. The point
    // arrives in viewport coordinates, hence the mapping from the viewport.
    connect(listBox1_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        removeItem_->setEnabled(listBox1_->currentRow() >= 0 && listBox1_->currentItem()->isSelected());
        popupMenu1_->popup(listBox1_->viewport()->mapToGlobal(at));
    });
    // Selecting an item shows that one file's size in the third label.
    connect(listBox1_, &QListWidget::itemSelectionChanged, this, &TComp::ListBox1Click);
    connect(button1_, &QPushButton::clicked, this, &TComp::Button1Click);
    connect(button2_, &QPushButton::clicked, this, &TComp::Button2Click);
}

// An untitled text is proposed as the untitled name inside the work folder. Otherwise the current
// file name is passed through ReplaceExtension with an empty extension.
std::string TComp::ProposedName() const {
    const std::string current = main_->FileName().toStdString();
    if (current.empty()) return main_->Folders().workFolder + "無題";
    return ReplaceExtension(current, "");
}

void TComp::showEvent(QShowEvent* event) {
    // Refilled on every showing, so a name typed during an earlier showing is replaced by one
    // derived from the file now open.
    edit1_->setText(textOf(ProposedName()));
    QDialog::showEvent(event);
}

// Only displays the stored totals; it does not recompute them from the files in the list.
void TComp::UpdateTotals() {
    label2_->setText(QStringLiteral("ファイル数: %1 個  計 %2 KB( %3 Bytes)")
                         .arg(listBox1_->count())
                         .arg(totalKilobytes_)
                         .arg(totalBytes_));
}

// The absolute path is stored, so later size reads do not depend on the current folder. Kilobytes
// are truncated per file: two files of 1500 bytes add 1 + 1 = 2 to the kilobyte total while the
// byte total grows by 3000. A path already listed is added and counted again.
bool TComp::AddFile(const QString& path) {
    int64_t size = fileSize(path);
    if (size < 0) return false;
    listBox1_->addItem(QFileInfo(path).absoluteFilePath());
    totalKilobytes_ += size / 1024;
    totalBytes_ += size;
    UpdateTotals();
    return true;
}

void TComp::DropFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        if (fileSize(path) < 0 || !AddFile(path)) {
            QMessageBox::critical(
                this, QStringLiteral("エラー"),
                QStringLiteral("ファイル`%1`は存在しないか、フォルダの可能性があります。").arg(path));
            return;
        }
    }
}

void TComp::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL list is accepted here; paths that are not local are filtered out in dropEvent.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TComp::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    // The drop is accepted even when no path is local; an empty list then adds nothing.
    event->acceptProposedAction();
    DropFiles(paths);
}

void TComp::ListBox1Click() {
    QListWidgetItem* item = listBox1_->currentItem();
    if (item == nullptr || !item->isSelected()) return;
    // The size is read again from disk, so a file changed since it was added shows its present
    // size, not its share of the totals.
    int64_t size = fileSize(item->text());
    if (size < 0) {
        QMessageBox::critical(this, QStringLiteral("エラー"),
                              QStringLiteral("ファイル`%1`を開けません。").arg(item->text()));
        return;
    }
    label3_->setText(QStringLiteral("サイズ: %1 KB( %2 Bytes)").arg(size / 1024).arg(size));
}

void TComp::A1Click() {
    QFileDialog dialog(this, QStringLiteral("開く"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    // The non-native dialog is used, and it picks a single existing file.
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("すべてのファイル(*)"), QStringLiteral("Vellocファイル(*.vel)")});
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        DropFiles(dialog.selectedFiles());
}

// Removes the current row and subtracts the size read from disk now, not a size stored when the
// file was added.
void TComp::D1Click() {
    int row = listBox1_->currentRow();
    if (row < 0) return;
    // takeItem hands ownership of the item to the caller, which is why it is deleted here.
    QListWidgetItem* item = listBox1_->takeItem(row);
    QString path = item->text();
    delete item;
    int64_t size = fileSize(path);
    if (size < 0) {
        // The item is gone; the totals keep its share.
        QMessageBox::critical(this, QStringLiteral("エラー"),
                              QStringLiteral("ファイル`%1`を開けません。").arg(path));
        UpdateTotals();
        return;
    }
    totalKilobytes_ -= size / 1024;
    totalBytes_ -= size;
    UpdateTotals();
}

// Empties the list and zeroes both totals; the per-file size label keeps its last text.
void TComp::C1Click() {
    listBox1_->clear();
    totalKilobytes_ = 0;
    totalBytes_ = 0;
    UpdateTotals();
}

void TComp::Button2Click() {
    // The list is cleared before rejecting, so the next showing starts with no files.
    C1Click();
    reject();
}

void TComp::Button1Click() {
    // The option word starts as -e, gains c, and gains o when optimisation is on, giving -ec or
    // -eco.
    std::string options = "-e";
    std::string name = main_->FileName().toStdString();
    const std::string ext = ExtensionOf(name);
    if (ext == ".cvl") {
        // Building from a compiled program would overwrite it with an empty
        // one: the runtime compiles a source text only.
        QMessageBox::critical(
            this, QStringLiteral("エラー"),
            QStringLiteral("コンパイル済みのファイルからは作成できません。ソース(.vel)を開いてください。"));
        return;
    }
    // Every other text is a source: an untitled one is written to "Backup".
    checkBox1_->setChecked(true);
    // An untitled text takes Backup.vel in the work folder, so it is written as Backup.cvl there.
    if (name.empty()) name = main_->Folders().workFolder + "Backup.vel";
    name = ReplaceExtension(name, ".cvl");
    options += "c";
    if (main_->Optimize()) options += "o";
    // Each step stops the build when it fails: first writing the text, then the runtime check,
    // which may also offer the settings dialog.
    if (!main_->WriteTextTo(textOf(name))) return;
    if (!main_->RuntimePresent(main_->WindowedFolder(), kWindowedRuntime)) return;
    std::string program = edit1_->text().trimmed().toStdString();
    // An empty or all-blank name is refused, although the text has already been written by then.
    if (program.empty()) {
        QMessageBox::critical(this, QStringLiteral("エラー"), QStringLiteral("ファイル名がありません。"),
                              QMessageBox::Yes | QMessageBox::No);
        return;
    }
    // A relative program name is taken beside the source.
    if (program[0] != '/') program.insert(0, name, 0, name.rfind('/') + 1);
    std::string arguments = QuoteWord(name);
    arguments += ' ';
    arguments += options;
    arguments += ' ';
    arguments += QuoteWord(program);
    // Each listed file follows the program name as its own quoted word, in list order.
    for (int i = 0; i < listBox1_->count(); ++i) {
        arguments += ' ';
        arguments += QuoteWord(listBox1_->item(i)->text().toStdString());
    }
    // Both the program path and the argument line are converted from UTF-8 to CP932 before
    // starting; the returned handle is not kept.
    TProcess::Start(Utf8ToCp932(QuoteWord(main_->WindowedFolder() + kWindowedRuntime)),
                    Utf8ToCp932(arguments));
    // The list is cleared and the success message is shown as soon as the runtime has been
    // started, not when it finishes.
    C1Click();
    QMessageBox::information(this, QStringLiteral("Velloc Editor"), QStringLiteral("パックしました。"));
    accept();
}

} // namespace velloc
