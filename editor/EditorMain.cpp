/*
 * Implements the editor's main window around a QScintilla control. It builds the menus, tool bar,
 * context menu and find dialogs, restores appearance and window bounds from the settings file, and
 * reloads a stored work-in-progress text. Text is read and written through the encoding helpers,
 * and the encoding detected for the last loaded file is reused on each write. Menu actions are
 * looked up again by object name through Action, so the names given in createMenus must match each
 * later lookup. Runs are planned by PlanRun and started as separate processes; only a handle the
 * plan marks as held is kept, so T2Click can end it.
 */
#include "editor/EditorMain.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

#include <unistd.h>

#include "editor/CompU.h"
#include "editor/EditorText.h"
#include "editor/EditorVersionDialog.h"
#include "editor/RuntimeWindows.h"
#include "editor/SettingDialog.h"
#include "editor/VellocLexer.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Terminal.h"

// The pictures are compiled into the editor's library; a static library
// registers them only when asked.
static void initEditorResources() {
    Q_INIT_RESOURCE(editor);
}

namespace velloc {

namespace {

// Shown in the title for an untitled text and stored as the editing name; a stored name equal to
// it is read back as untitled.
const QString kUntitled = QStringLiteral("無題");
const char* const kEditingFile = "Velloc_Editing.txt";
// The filters of the open and save dialogs and the extension of each.
const QStringList kFilters = {QStringLiteral("Vellocファイル(*.vel)"),
                              QStringLiteral("テキストファイル(*.txt)"),
                              QStringLiteral("すべてのファイル(*)")};
// Indexed in step with kFilters; the last entry, for all files, adds no extension.
const char* const kFilterExtensions[] = {".vel", ".txt", ""};
// The window's bounds before any setting is applied.
constexpr int kDesignLeft = 120, kDesignTop = 80, kDesignWidth = 760, kDesignHeight = 560;

std::string local(const QString& s) {
    return s.toStdString();
}

int filterIndex(const QFileDialog& dialog) {
    // A filter text not in kFilters counts as the first filter.
    int i = static_cast<int>(kFilters.indexOf(dialog.selectedNameFilter()));
    return i < 0 ? 0 : i;
}

QString textOf(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace

// A fixed set of names is mapped to substitute families, and any other name is used as given. A
// size of zero or less becomes 13 points. The TypeWriter hint asks for a fixed-pitch fallback when
// the family is missing.
QFont EditorFontFor(const QString& name, int pointSize) {
    QString family = name;
    if (name.compare(QLatin1String("FixedSys"), Qt::CaseInsensitive) == 0 ||
        name == QStringLiteral("ＭＳ ゴシック") || name == QStringLiteral("MS Gothic") ||
        name == QStringLiteral("Terminal"))
        family = QStringLiteral("IPAGothic");
    else if (name == QStringLiteral("ＭＳ Ｐゴシック") || name == QStringLiteral("MS UI Gothic") ||
             name == QStringLiteral("MS PGothic"))
        family = QStringLiteral("IPAPGothic");
    QFont font(family, pointSize > 0 ? pointSize : 13);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

int ColourValue(const QColor& colour) {
    // Red goes in the low byte, green in the next and blue in the third: pure red gives 0x0000FF
    // and pure blue gives 0xFF0000.
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QColor ColourFromValue(long long value, const QColor& fallback) {
    // Negative values are the desktop's system colours: only the default ones
    // are known here.
    if (value < 0 || value > 0xFFFFFF) return fallback;
    // Unpacks the same layout ColourValue writes, so 0x00FF00 gives pure green.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

TEditorM::TEditorM(const EditorFolders& folders, const QStringList& arguments)
    : folders_(folders), settings_(folders.settingsFile) {
    initEditorResources();
    setObjectName(QStringLiteral("EditorM"));
    resize(kDesignWidth, kDesignHeight);
    move(kDesignLeft, kDesignTop);

    editor_ = new QsciScintilla(this);
    editor_->setObjectName(QStringLiteral("Editor"));
    // The control works in UTF-8 bytes; Text, SetText and Search all rely on that.
    editor_->setUtf8(true);
    editor_->setEolMode(QsciScintilla::EolUnix);
    // Lines end in LF, and pasted text is converted to that ending.
    editor_->SendScintilla(QsciScintilla::SCI_SETPASTECONVERTENDINGS, 1);
    editor_->setMarginType(0, QsciScintilla::NumberMargin);
    editor_->setMarginLineNumbers(0, true);
    // Margin 1 is hidden, leaving only the number margin 0, whose width applyAppearance sets.
    editor_->setMarginWidth(1, 0);
    editor_->setTabWidth(8);
    editor_->setIndentationsUseTabs(false);
    editor_->setBackspaceUnindents(true);
    editor_->setScrollWidthTracking(true);
    editor_->setContextMenuPolicy(Qt::CustomContextMenu);
    setCentralWidget(editor_);

    statusPanel_ = new QLabel;
    statusPanel_->setObjectName(QStringLiteral("StatusPanel0"));
    statusPanel_->setFixedWidth(300);
    statusBar()->addWidget(statusPanel_);

    createMenus();
    createToolBar();

    findDialog_ = new TFindDialog(this, false);
    findDialog_->setObjectName(QStringLiteral("FindDialog1"));
    // The same dialog class twice; the second is built with replacing on and is the only one
    // connected to replace.
    replaceDialog_ = new TFindDialog(this, true);
    replaceDialog_->setObjectName(QStringLiteral("ReplaceDialog1"));
    connect(findDialog_, &TFindDialog::find, this, &TEditorM::FindDialog1Find);
    // A find from the replace dialog searches with that dialog's options and replaces nothing.
    connect(replaceDialog_, &TFindDialog::find, this, [this] {
        SearchOptions o = replaceDialog_->options();
        Search(o, false);
    });
    connect(replaceDialog_, &TFindDialog::replace, this, &TEditorM::ReplaceDialog1Replace);

    // Start-up, in order: the highlighter; the file name and the folder; the
    // default appearance; the stored settings; the work-in-progress text; the
    // status bar; a file named on the command line.
    lexer_ = new TVellocLexer(editor_);
    editor_->setLexer(lexer_);
    fileName_.clear();
    setAcceptDrops(true);
    // These filters route drops and clicks on the control and its viewport through eventFilter.
    editor_->viewport()->installEventFilter(this);
    editor_->installEventFilter(this);
    if (chdir(folders_.editorFolder.c_str()) != 0) {
        // Every name the editor uses is absolute; the folder only matters to
        // programs that are given relative names.
    }

    // The defaults are captured before ApplySettings so D1Click can restore them; the two
    // background colours follow the application palette.
    defaultFont_ = EditorFontFor(QStringLiteral("FixedSys"), 13);
    defaultFontColor_ = QColor(Qt::black);
    defaultEditorColor_ = QApplication::palette().color(QPalette::Base);
    defaultGutterColor_ = QApplication::palette().color(QPalette::Button);
    font_ = defaultFont_;
    fontColor_ = defaultFontColor_;
    editorColor_ = defaultEditorColor_;
    gutterColor_ = defaultGutterColor_;
    // Both runtime folders start as the editor folder; ApplySettings may replace them.
    windowedFolder_ = folders_.editorFolder;
    consoleFolder_ = folders_.editorFolder;

    about_ = new TAboutDialog(this);
    setting_ = new TSetting(this);
    comp_ = new TComp(this);

    ApplySettings();

    // A work-in-progress file is loaded with its detected encoding, its stored name is restored
    // (the untitled name means none), and the text is marked unmodified. When reading fails the
    // text stays empty, but the name is still restored.
    const QString editing = textOf(folders_.workFolder + kEditingFile);
    if (QFileInfo::exists(editing)) {
        std::string bytes;
        if (ReadFileBytes(local(editing), bytes)) {
            encoding_ = DetectFileEncoding(bytes);
            SetText(EditorTextFromFile(bytes, encoding_));
        }
        fileName_ = textOf(settings_.readString("Editor", "Editing", ""));
        if (fileName_ == kUntitled) fileName_.clear();
        editor_->setModified(false);
    }
    SetTitle();
    UpdateStatus();

    // Only the first argument is opened. It is made absolute against the current folder, which is
    // the editor folder when the chdir above succeeded.
    if (!arguments.isEmpty() && !arguments.first().isEmpty()) {
        QString path = QFileInfo(arguments.first()).absoluteFilePath();
        LoadFile(path);
    }

    // Connected last, so loading during start-up does not run EditorChange.
    connect(editor_, &QsciScintilla::textChanged, this, &TEditorM::EditorChange);
    connect(editor_, &QsciScintilla::modificationChanged, this, [this](bool) { SetTitle(); });
    connect(editor_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu_->popup(editor_->mapToGlobal(at)); });
}

TEditorM::~TEditorM() = default;

// Searches the window's children by object name; a name that createMenus never created gives null.
QAction* TEditorM::Action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

void TEditorM::createMenus() {
    // Creates an action owned by the window and named for later Action lookups. A null handler
    // leaves the action unconnected, so the caller wires it itself.
    auto add = [this](QMenu* menu, const char* name, const QString& text, const QKeySequence& key,
                      void (TEditorM::*handler)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) action->setShortcut(key);
        if (handler != nullptr)
            connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        menu->addAction(action);
        return action;
    };
    auto boolHandler = [](bool (TEditorM::*h)()) { return h; };
    (void)boolHandler;

    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    add(file, "New1", QStringLiteral("新規作成(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N),
        &TEditorM::New1Click);
    file->addSeparator();
    add(file, "Open1", QStringLiteral("開く(&O)"), {}, &TEditorM::Open1Click);
    QAction* save = add(file, "Save1", QStringLiteral("上書き保存(&S)"), {}, nullptr);
    // The work-in-progress file is discarded after the save, whatever the save's result.
    connect(save, &QAction::triggered, this, [this] {
        Save1Click();
        DiscardWorkInProgress();
    });
    file->addSeparator();
    QAction* saveAs = add(file, "SaveAs1", QStringLiteral("名前をつけて保存(&A)..."), {}, nullptr);
    connect(saveAs, &QAction::triggered, this, [this] {
        SaveAs1Click();
        DiscardWorkInProgress();
    });
    add(file, "X1", QStringLiteral("書きかけ保存(&X)"), {}, &TEditorM::X1Click);
    file->addSeparator();
    QAction* quit = add(file, "C2", QStringLiteral("終了(&C)"), {}, nullptr);
    // Quitting goes through close, so closeEvent asks about unsaved text and stores the settings.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    QAction* undo =
        add(edit, "Undo1", QStringLiteral("元に戻す(&U)"), QKeySequence(Qt::CTRL | Qt::Key_Z), nullptr);
    QAction* redo = add(edit, "Redo1", QStringLiteral("やり直し(&R)"),
                        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z), nullptr);
    edit->addSeparator();
    QAction* cut =
        add(edit, "Cut1", QStringLiteral("切り取り(&X)"), QKeySequence(Qt::CTRL | Qt::Key_X), nullptr);
    QAction* copy =
        add(edit, "Copy1", QStringLiteral("コピー(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C), nullptr);
    QAction* paste =
        add(edit, "Paste1", QStringLiteral("貼り付け(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V), nullptr);
    edit->addSeparator();
    QAction* all = add(edit, "SelectAll1", QStringLiteral("すべて選択(&A)"),
                       QKeySequence(Qt::CTRL | Qt::Key_A), nullptr);
    connect(undo, &QAction::triggered, editor_, &QsciScintilla::undo);
    connect(redo, &QAction::triggered, editor_, &QsciScintilla::redo);
    connect(cut, &QAction::triggered, editor_, &QsciScintilla::cut);
    connect(copy, &QAction::triggered, editor_, &QsciScintilla::copy);
    connect(paste, &QAction::triggered, editor_, &QsciScintilla::paste);
    connect(all, &QAction::triggered, editor_, [this] { editor_->selectAll(true); });
    undo->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    redo->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));

    QMenu* search = menuBar()->addMenu(QStringLiteral("検索(&S)"));
    add(search, "Find2", QStringLiteral("検索(&F) "), QKeySequence(Qt::CTRL | Qt::Key_F),
        &TEditorM::Find2Click);
    add(search, "FindNext1", QStringLiteral("次を検索(&N)"), QKeySequence(Qt::Key_F3),
        &TEditorM::FindNext1Click);
    search->addSeparator();
    add(search, "Replace1", QStringLiteral("置換(&R)"), QKeySequence(Qt::CTRL | Qt::Key_R),
        &TEditorM::Replace1Click);

    QMenu* run = menuBar()->addMenu(QStringLiteral("実行(&R)"));
    add(run, "D2", QStringLiteral("コンパイル + 実行(&D)"), QKeySequence(Qt::Key_F9),
        &TEditorM::ToolButton8Click);
    add(run, "C1", QStringLiteral("コンパイル(&C)"), QKeySequence(Qt::CTRL | Qt::Key_F9), &TEditorM::C1Click);
    add(run, "R3", QStringLiteral("実行(&R)"), QKeySequence(Qt::Key_F5), &TEditorM::R3Click);
    add(run, "S2", QStringLiteral("停止(&S)"), QKeySequence(Qt::CTRL | Qt::Key_F2),
        &TEditorM::ToolButton9Click);
    add(run, "T2", QStringLiteral("強制終了(&T)"), {}, &TEditorM::T2Click);
    run->addSeparator();
    add(run, "CGI1", QStringLiteral("CGI版コンパイル(&G)"), QKeySequence(Qt::CTRL | Qt::Key_F5),
        &TEditorM::CGI1Click);
    run->addSeparator();
    QAction* optimize = add(run, "O1", QStringLiteral("最適化を行う(&O)"), {}, nullptr);
    optimize->setCheckable(true);
    // Checked here, then set from DoOptimization by ApplySettings; Optimize reads this check mark.
    optimize->setChecked(true);
    add(run, "M1", QStringLiteral("実行形式ファイルの作成(&M)"), {}, &TEditorM::M1Click);

    QMenu* settings = menuBar()->addMenu(QStringLiteral("設定(&Z)"));
    QMenu* editorMenu = settings->addMenu(QStringLiteral("エディタ(&E)"));
    QAction* indent = add(editorMenu, "A1", QStringLiteral("オートインデント(&A)"), {}, &TEditorM::A1Click);
    indent->setCheckable(true);
    QAction* gutter = add(editorMenu, "N10", QStringLiteral("行数表示(&S)"), {}, &TEditorM::N10Click);
    gutter->setCheckable(true);
    gutter->setChecked(true);
    add(editorMenu, "F1", QStringLiteral("フォント(&F)"), {}, &TEditorM::F1Click);
    add(editorMenu, "B1", QStringLiteral("エディタ背景色(&B)"), {}, &TEditorM::B1Click);
    add(editorMenu, "L1", QStringLiteral("ライン表示背景色(&L)"), {}, &TEditorM::L1Click);
    editorMenu->addSeparator();
    add(editorMenu, "D1", QStringLiteral("デフォルト(&D)"), {}, &TEditorM::D1Click);
    add(settings, "E2", QStringLiteral("環境設定(&E)"), {}, &TEditorM::E2Click);

    QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    add(help, "M2", QStringLiteral("マニュアル(&M)"), QKeySequence(Qt::Key_F1), &TEditorM::M2Click);
    add(help, "About1", QStringLiteral("バージョン情報(&A)"), {}, &TEditorM::About1Click);

    // The context menu of the editing area: the same actions.
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    // Each popup item triggers the matching menu action, so shortcuts and handlers are defined
    // only once.
    auto popupItem = [this](const char* name, const QString& text, QAction* same) {
        auto* action = new QAction(text, popupMenu_);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, same, &QAction::trigger);
        popupMenu_->addAction(action);
    };
    popupItem("Undo2", QStringLiteral("元に戻す(&U)"), undo);
    popupItem("Redo2", QStringLiteral("やり直し(&R)"), redo);
    popupMenu_->addSeparator();
    popupItem("Cut2", QStringLiteral("切り取る(&X)"), cut);
    popupItem("Copy2", QStringLiteral("コピー(&C)"), copy);
    popupItem("Paste2", QStringLiteral("貼り付け(&P)"), paste);
    popupMenu_->addSeparator();
    popupItem("SelectAll2", QStringLiteral("すべて選択(&A)"), all);
}

void TEditorM::createToolBar() {
    toolBar_ = addToolBar(QStringLiteral("ToolBar1"));
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(32, 32));
    // Looks up actions that already exist, so createMenus must run first; the icons come from the
    // :/editor/ resources registered in the constructor.
    auto button = [this](const char* action, const char* icon) {
        QAction* a = Action(action);
        a->setIcon(QIcon(QString::fromLatin1(":/editor/") + QString::fromLatin1(icon)));
        toolBar_->addAction(a);
        if (QWidget* w = toolBar_->widgetForAction(a)) w->setFixedSize(41, 38);
    };
    button("New1", "new.png");
    button("Open1", "open.png");
    button("Save1", "save.png");
    toolBar_->addSeparator();
    button("Undo1", "undo.png");
    button("Redo1", "redo.png");
    toolBar_->addSeparator();
    button("D2", "run.png");
    button("S2", "stop.png");
}

// --- text and title --------------------------------------------------------

bool TEditorM::Modified() const {
    return editor_->isModified();
}

std::string TEditorM::Text() const {
    // The control writes a terminating NUL, so length + 1 bytes are fetched and the NUL is
    // trimmed: the text "ab" has length 2 and needs a 3-byte buffer.
    auto length = static_cast<size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETTEXTLENGTH));
    std::string text(length + 1, '\0');
    editor_->SendScintilla(QsciScintilla::SCI_GETTEXT, static_cast<unsigned long>(length + 1), text.data());
    text.resize(length);
    return text;
}

// Replaces the whole text, then empties the undo history so the load cannot be undone, and puts
// the caret at the start.
void TEditorM::SetText(const std::string& utf8) {
    editor_->SendScintilla(QsciScintilla::SCI_SETTEXT, static_cast<unsigned long>(0), utf8.c_str());
    editor_->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    editor_->SendScintilla(QsciScintilla::SCI_GOTOPOS, static_cast<unsigned long>(0));
}

void TEditorM::SetTitle() {
    // A modified /home/u/a.vel gives "/home/u/a.vel - Velloc Editor *".
    QString title = (fileName_.isEmpty() ? kUntitled : fileName_) + QStringLiteral(" - Velloc Editor");
    if (editor_->isModified()) title += QStringLiteral(" *");
    setWindowTitle(title);
}

// The line from the control is zero-based. The column counts characters, not bytes, from the line
// start, so a caret after one two-byte UTF-8 character shows column 2. Both numbers are shown
// one-based.
void TEditorM::UpdateStatus() {
    long pos = editor_->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    long line = editor_->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    long lineStart =
        editor_->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    long column = editor_->SendScintilla(QsciScintilla::SCI_COUNTCHARACTERS,
                                         static_cast<unsigned long>(lineStart), static_cast<long>(pos));
    statusPanel_->setText(QStringLiteral("  %1: %2").arg(line + 1).arg(column + 1));
}

void TEditorM::EditorChange() {
    SetTitle();
    // The control reports the change before it moves the caret.
    QMetaObject::invokeMethod(
        this, [this] { UpdateStatus(); }, Qt::QueuedConnection);
}

// --- files -----------------------------------------------------------------

bool TEditorM::WriteTextTo(const QString& path) {
    // Converts the UTF-8 text to the current file encoding and writes it. A failed write is
    // reported and gives false; characters that could not be converted only produce a warning, and
    // the result is still true.
    size_t unconverted = 0;
    std::string bytes = FileBytesFromEditorText(Text(), encoding_, &unconverted);
    if (!WriteWholeFile(local(path), bytes)) {
        QMessageBox::critical(this, QStringLiteral("エラー"),
                              QStringLiteral("ファイル`%1`に書き込めません。").arg(path));
        return false;
    }
    if (unconverted > 0) {
        QMessageBox::warning(
            this, QStringLiteral("警告"),
            QStringLiteral("Shift-JISで表せない文字が %1 個あります。`?`として保存しました。")
                .arg(unconverted));
    }
    return true;
}

// On a read failure nothing changes: the text, the name and the encoding all stay as they were.
bool TEditorM::LoadFile(const QString& path) {
    std::string bytes;
    if (!ReadFileBytes(local(path), bytes)) {
        QMessageBox::critical(this, QStringLiteral("エラー"),
                              QStringLiteral("ファイル`%1`を開けません。").arg(path));
        return false;
    }
    encoding_ = DetectFileEncoding(bytes);
    SetText(EditorTextFromFile(bytes, encoding_));
    fileName_ = path;
    editor_->setModified(false);
    SetTitle();
    UpdateStatus();
    return true;
}

// True lets the caller go on. That happens for unmodified text, for No, or for Yes followed by a
// successful save. Cancel, a closed box, or a failed or cancelled save gives false.
bool TEditorM::CheckUnsaved() {
    if (!editor_->isModified()) return true;
    QString name = fileName_.isEmpty() ? kUntitled : fileName_;
    auto answer = QMessageBox::question(
        this, QStringLiteral("確認"), QStringLiteral("`%1`は変更されています。\r\n保存しますか？").arg(name),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return Save1Click();
    return answer == QMessageBox::No;
}

// Keeps fileName_ as it is; Save1Click uses this to save under the current name.
bool TEditorM::SaveTo(const QString& path) {
    if (!WriteTextTo(path)) return false;
    editor_->setModified(false);
    SetTitle();
    return true;
}

bool TEditorM::Save1Click() {
    if (fileName_.isEmpty()) return SaveAs1Click();
    return SaveTo(fileName_);
}

bool TEditorM::SaveAs1Click() {
    QFileDialog dialog(this, QStringLiteral("名前をつけて保存"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    // The dialog's own overwrite check is off; the check below runs on the name after the
    // extension has been added.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(kFilters);
    if (!fileName_.isEmpty()) dialog.selectFile(fileName_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    QString name = dialog.selectedFiles().first();
    // The extension of the chosen filter is added to a name that has none;
    // only the file's own name counts, not the folders above it.
    if (!QFileInfo(name).fileName().contains(QLatin1Char('.')))
        name += QString::fromLatin1(kFilterExtensions[filterIndex(dialog)]);
    if (QFileInfo::exists(name)) {
        auto answer = QMessageBox::warning(
            this, QStringLiteral("確認"),
            QStringLiteral("ファイル\"%1\"は既に存在します。\r\n上書きしますか？").arg(name),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes) return false;
    }
    if (!WriteTextTo(name)) return false;
    fileName_ = name;
    editor_->setModified(false);
    SetTitle();
    return true;
}

// Returns early when the file is absent, so the stored Editing name is cleared only together with
// the file.
void TEditorM::DiscardWorkInProgress() {
    const std::string editing = folders_.workFolder + kEditingFile;
    if (access(editing.c_str(), F_OK) != 0) return;
    unlink(editing.c_str());
    settings_.writeString("Editor", "Editing", "");
}

void TEditorM::New1Click() {
    if (!CheckUnsaved()) return;
    DiscardWorkInProgress();
    fileName_.clear();
    // A new text starts with the Shift-JIS encoding for its later writes.
    encoding_ = FileEncoding::ShiftJis;
    SetText("");
    editor_->setModified(false);
    SetTitle();
    UpdateStatus();
}

void TEditorM::Open1Click() {
    if (!CheckUnsaved()) return;
    QFileDialog dialog(this, QStringLiteral("開く"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(kFilters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString name = dialog.selectedFiles().first();
    int filter = filterIndex(dialog);
    // The file opened always has the extension of the selected filter.
    if (filter != 2) name = textOf(ReplaceExtension(local(name), kFilterExtensions[filter]));
    LoadFile(name);
}

void TEditorM::DropFiles(const QStringList& paths) {
    // Only the first path is used; any others are ignored.
    if (paths.isEmpty() || !CheckUnsaved()) return;
    const QString& first = paths.first();
    // The dropped name is the current file even when it cannot be read.
    fileName_ = first;
    LoadFile(first);
    SetTitle();
}

void TEditorM::X1Click() {
    // The current name (or the untitled name) is stored first. Only after the text has been
    // written to the work-in-progress file is it marked unmodified, so the close that follows does
    // not ask to save.
    settings_.writeString("Editor", "Editing", fileName_.isEmpty() ? local(kUntitled) : local(fileName_));
    if (!WriteTextTo(textOf(folders_.workFolder + kEditingFile))) return;
    editor_->setModified(false);
    close();
}

// --- closing and dropping ----------------------------------------------------

void TEditorM::closeEvent(QCloseEvent* event) {
    if (!CheckUnsaved()) {
        event->ignore();
        return;
    }
    StoreSettings();
    held_.reset();
    event->accept();
}

namespace {

// The local file paths of a drag; empty for null data, for data without URLs, or when no URL is
// local.
QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

} // namespace

void TEditorM::dragEnterEvent(QDragEnterEvent* event) {
    if (!localFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TEditorM::dropEvent(QDropEvent* event) {
    QStringList files = localFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    DropFiles(files);
}

bool TEditorM::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // EditorMouseUp: the caret position is shown after the click.
        QMetaObject::invokeMethod(
            this, [this] { UpdateStatus(); }, Qt::QueuedConnection);
    }
    // Files dropped on the editing area open as files; dragged text is the
    // control's own business.
    if (watched == editor_->viewport() || watched == editor_) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!localFiles(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                // Returning true keeps the control from handling a file drag itself.
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            QStringList files = localFiles(drop->mimeData());
            if (!files.isEmpty()) {
                drop->acceptProposedAction();
                DropFiles(files);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    // Other events, and drags that carry no local files, go on to the default handling and then to
    // the control.
    return QMainWindow::eventFilter(watched, event);
}

// --- find and replace --------------------------------------------------------

void TEditorM::Find2Click() {
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

void TEditorM::FindNext1Click() {
    // F3 repeats the search with the find dialog's current options, even while the dialog is
    // hidden.
    FindDialog1Find();
}

void TEditorM::Replace1Click() {
    replaceDialog_->show();
    replaceDialog_->raise();
    replaceDialog_->activateWindow();
}

void TEditorM::FindDialog1Find() {
    Search(findDialog_->options(), false);
}

void TEditorM::ReplaceDialog1Replace(bool all) {
    SearchOptions o = replaceDialog_->options();
    // true replaces every match, false only the next one.
    o.replaceAll = all;
    Search(o, true);
}

// Returns the number of matches found or replaced. A find selects the first match and stops. A
// single replace selects the replaced text. Replace-all goes on after each replacement until no
// match is left, and all its replacements form one undo step. When nothing is found, and always
// for an empty search text, the selection collapses and a message is shown.
int TEditorM::Search(const SearchOptions& options, bool replace) {
    const QByteArray needle = options.text.toUtf8();
    const QByteArray replacement = options.replacement.toUtf8();
    const long selStart = editor_->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
    const long selEnd = editor_->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
    int flags = (options.matchCase ? QsciScintilla::SCFIND_MATCHCASE : 0) |
                (options.wholeWord ? QsciScintilla::SCFIND_WHOLEWORD : 0);
    editor_->SendScintilla(QsciScintilla::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));

    auto length = [this] { return editor_->SendScintilla(QsciScintilla::SCI_GETLENGTH); };
    // Finding searches from the selection onwards; replacing starts at the
    // selection so that a selected match is the first one replaced.
    long from = options.down ? (replace ? selStart : selEnd) : (replace ? selEnd : selStart);
    int found = 0;
    if (!needle.isEmpty()) {
        editor_->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
        for (;;) {
            // The length is read again on each pass because replacements change it. Searching up
            // puts the target end before its start, which the control treats as a backward search.
            long end = options.down ? length() : 0;
            editor_->SendScintilla(QsciScintilla::SCI_SETTARGETSTART, static_cast<unsigned long>(from));
            editor_->SendScintilla(QsciScintilla::SCI_SETTARGETEND, static_cast<unsigned long>(end));
            long at = editor_->SendScintilla(QsciScintilla::SCI_SEARCHINTARGET,
                                             static_cast<unsigned long>(needle.size()), needle.constData());
            if (at < 0) break;
            ++found;
            // After a successful search the target is the match, so this is the match's end.
            long matchEnd = editor_->SendScintilla(QsciScintilla::SCI_GETTARGETEND);
            if (!replace) {
                editor_->SendScintilla(QsciScintilla::SCI_SETSEL, static_cast<unsigned long>(at), matchEnd);
                break;
            }
            editor_->SendScintilla(QsciScintilla::SCI_REPLACETARGET,
                                   static_cast<unsigned long>(replacement.size()), replacement.constData());
            // After replacing, the target covers the replacement text.
            long replacedEnd = editor_->SendScintilla(QsciScintilla::SCI_GETTARGETEND);
            if (!options.replaceAll) {
                editor_->SendScintilla(QsciScintilla::SCI_SETSEL, static_cast<unsigned long>(at),
                                       replacedEnd);
                break;
            }
            // Going down, the search continues after the replacement text, so that text is never
            // searched again. Replacing a with aa in "aa" finds 0, continues from 2, finds the
            // original second a, then stops at 4, giving 2.
            from = options.down ? replacedEnd : at;
        }
        editor_->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
    }
    if (found == 0) {
        // The caret collapses to the selection end when searching down and to its start when
        // searching up.
        long caret = options.down ? selEnd : selStart;
        editor_->SendScintilla(QsciScintilla::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(caret));
        QMessageBox::information(this, QStringLiteral("検索"),
                                 QStringLiteral("検索語`%1`が見つかりません。").arg(options.text));
    } else {
        editor_->SendScintilla(QsciScintilla::SCI_SCROLLCARET);
    }
    return found;
}

// --- appearance ----------------------------------------------------------------

void TEditorM::applyAppearance() {
    // Pushes every appearance field to the lexer and the margins. The number margin is as wide as
    // six zeros in the current font, or 0 when hidden.
    lexer_->setAppearance(font_, fontColor_, editorColor_);
    editor_->setMarginsFont(font_);
    editor_->setMarginsBackgroundColor(gutterColor_);
    editor_->setMarginsForegroundColor(fontColor_);
    editor_->setCaretForegroundColor(fontColor_);
    QFontMetrics metrics(font_);
    editor_->setMarginWidth(0, gutterVisible_ ? metrics.horizontalAdvance(QStringLiteral("000000")) : 0);
}

bool TEditorM::GutterVisible() const {
    return gutterVisible_;
}

void TEditorM::SetEditorFont(const QFont& font, const QColor& colour) {
    font_ = font;
    fontColor_ = colour;
    applyAppearance();
}

void TEditorM::SetEditorColor(const QColor& colour) {
    editorColor_ = colour;
    applyAppearance();
}

void TEditorM::SetGutterColor(const QColor& colour) {
    gutterColor_ = colour;
    applyAppearance();
}

void TEditorM::SetGutterVisible(bool visible) {
    gutterVisible_ = visible;
    // Keeps the menu check mark in step for callers other than the menu item.
    Action("N10")->setChecked(visible);
    applyAppearance();
}

void TEditorM::A1Click() {
    // The item's check mark was toggled by the click.
    editor_->setAutoIndent(Action("A1")->isChecked());
}

void TEditorM::N10Click() {
    // The click has already toggled the check mark; SetGutterVisible sets it again to the new
    // state.
    SetGutterVisible(!gutterVisible_);
}

void TEditorM::F1Click() {
    bool ok = false;
    QFont chosen =
        QFontDialog::getFont(&ok, font_, this, QStringLiteral("フォント"), QFontDialog::DontUseNativeDialog);
    // The font colour is kept; only the face, size and style change.
    if (ok) SetEditorFont(chosen, fontColor_);
}

void TEditorM::B1Click() {
    QColor c = QColorDialog::getColor(editorColor_, this, QStringLiteral("エディタ背景色"),
                                      QColorDialog::DontUseNativeDialog);
    if (c.isValid()) SetEditorColor(c);
}

void TEditorM::L1Click() {
    QColor c = QColorDialog::getColor(gutterColor_, this, QStringLiteral("ライン表示背景色"),
                                      QColorDialog::DontUseNativeDialog);
    if (c.isValid()) SetGutterColor(c);
}

// Restores the captured defaults; the gutter visibility is untouched, and nothing reaches the
// settings file until StoreSettings runs.
void TEditorM::D1Click() {
    font_ = defaultFont_;
    fontColor_ = defaultFontColor_;
    editorColor_ = defaultEditorColor_;
    gutterColor_ = defaultGutterColor_;
    applyAppearance();
}

// --- settings ------------------------------------------------------------------

bool TEditorM::Optimize() const {
    // The menu check mark is the only place the optimise option is held.
    return Action("O1")->isChecked();
}

void TEditorM::SetRuntimeFolders(const std::string& windowed, const std::string& console) {
    windowedFolder_ = windowed;
    consoleFolder_ = console;
}

void TEditorM::ApplySettings() {
    IniFile& ini = settings_;
    // Auto-indent is only ever switched on here; a stored false leaves the control as created and
    // the item unchecked.
    if (ini.readBool("Editor", "AutoIndent", true)) {
        editor_->setAutoIndent(true);
        Action("A1")->setChecked(true);
    }
    // A missing key reads -1, which ColourFromValue turns into the default colour.
    editorColor_ = ColourFromValue(ini.readInteger("Editor", "EditBGColor", -1), defaultEditorColor_);
    gutterColor_ = ColourFromValue(ini.readInteger("Editor", "GutterBGColor", -1), defaultGutterColor_);
    gutterVisible_ = ini.readBool("Editor", "Gutter", true);
    Action("N10")->setChecked(gutterVisible_);
    QFont font = EditorFontFor(textOf(ini.readString("Editor", "FontName", "FixedSys")),
                               static_cast<int>(ini.readInteger("Editor", "FontSize", 13)));
    long long style = ini.readInteger("Editor", "FontStyle", 0);
    // Style bits are 1 bold, 2 italic, 4 underline and 8 strike-out, so 5 gives bold underlined
    // text; 0 leaves the font as EditorFontFor built it.
    if (style != 0) {
        font.setBold((style & 1) != 0);
        font.setItalic((style & 2) != 0);
        font.setUnderline((style & 4) != 0);
        font.setStrikeOut((style & 8) != 0);
    }
    font_ = font;
    fontColor_ = ColourFromValue(ini.readInteger("Editor", "FontColor", 0), defaultFontColor_);
    applyAppearance();
    Action("O1")->setChecked(ini.readBool("Compiler", "DoOptimization", true));
    // The stored bounds are ignored when the window is maximised; missing keys keep the current
    // position and size.
    if (ini.readBool("Form", "Maximized", false)) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        QRect r = geometry();
        move(static_cast<int>(ini.readInteger("Form", "Left", x())),
             static_cast<int>(ini.readInteger("Form", "Top", y())));
        resize(static_cast<int>(ini.readInteger("Form", "Width", r.width())),
               static_cast<int>(ini.readInteger("Form", "Height", r.height())));
    }
    // Both runtime folders are forced to end in a slash, because the runtime file names are
    // appended directly.
    windowedFolder_ = WithSeparator(ini.readString("Path", "Velloc", folders_.editorFolder));
    consoleFolder_ = WithSeparator(ini.readString("Path", "Console", folders_.editorFolder));
}

// Writes the keys ApplySettings reads, with the style bits in the same order. The bounds are the
// normal, unmaximised geometry when that is valid, so a maximised window still stores its restored
// size.
void TEditorM::StoreSettings() {
    IniFile& ini = settings_;
    ini.writeBool("Editor", "AutoIndent", Action("A1")->isChecked());
    ini.writeBool("Compiler", "DoOptimization", Optimize());
    ini.writeBool("Editor", "Gutter", gutterVisible_);
    ini.writeString("Editor", "FontName", local(font_.family()));
    ini.writeInteger("Editor", "FontSize", font_.pointSize());
    ini.writeInteger("Editor", "FontColor", ColourValue(fontColor_));
    int style = (font_.bold() ? 1 : 0) | (font_.italic() ? 2 : 0) | (font_.underline() ? 4 : 0) |
                (font_.strikeOut() ? 8 : 0);
    ini.writeInteger("Editor", "FontStyle", style);
    ini.writeInteger("Editor", "EditBGColor", ColourValue(editorColor_));
    ini.writeInteger("Editor", "GutterBGColor", ColourValue(gutterColor_));
    QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    ini.writeInteger("Form", "Left", r.x());
    ini.writeInteger("Form", "Top", r.y());
    ini.writeInteger("Form", "Width", r.width());
    ini.writeInteger("Form", "Height", r.height());
    ini.writeBool("Form", "Maximized", isMaximized());
}

// --- dialogs ---------------------------------------------------------------------

void TEditorM::M1Click() {
    // Each of these dialogs is shown modally, and the editor waits for it to close.
    comp_->exec();
}
void TEditorM::E2Click() {
    setting_->exec();
}
void TEditorM::About1Click() {
    about_->exec();
}

// Tries the candidates in order and returns the first existing one with links resolved, or an
// empty string when none exists.
QString TEditorM::ManualPath() const {
    const QString folder = textOf(folders_.editorFolder);
    for (const QString& candidate :
         {folder + QStringLiteral("manual/index.html"),
          folder + QStringLiteral("../share/doc/velloc/manual/index.html"),
          folder + QStringLiteral("../README.md"), folder + QStringLiteral("../../README.md")}) {
        if (QFileInfo::exists(candidate)) return QFileInfo(candidate).canonicalFilePath();
    }
    return {};
}

void TEditorM::M2Click() {
    QString path = ManualPath();
    if (path.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        QMessageBox::critical(this, QStringLiteral("エラー"), QStringLiteral("マニュアルを開けません。"));
    }
}

// --- running ---------------------------------------------------------------------

bool TEditorM::RuntimePresent(const std::string& folder, const char* program) {
    const std::string path = folder + program;
    if (access(path.c_str(), X_OK) == 0) return true;
    auto answer = QMessageBox::critical(
        this, QStringLiteral("エラー"),
        QStringLiteral(
            "%1 ランタイムが見つかりません。\r\nパスの設定が不正です。\r\n今すぐ環境設定をしますか？")
            .arg(QString::fromLatin1(program)),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) E2Click();
    return false;
}

// Steps in order: plan the run, write the text when the plan needs it, check the runtime in the
// folder the plan picks, then deal with a windowed runtime that is already running.
void TEditorM::startRun(RunCommand command) {
    RunPlan plan =
        PlanRun(command, local(fileName_), folders_.workFolder, windowedFolder_, consoleFolder_, Optimize());
    if (plan.writesText && !WriteTextTo(textOf(plan.textFile))) return;
    const std::string folder = plan.inTerminal ? consoleFolder_ : windowedFolder_;
    if (!RuntimePresent(folder, plan.inTerminal ? kConsoleRuntime : kWindowedRuntime)) return;

    // With a held run, the user is asked first: Yes stops windowed runtimes through
    // ToolButton9Click, and No cancels the start. In every case that gets past this point, the
    // held handle is released before the new start.
    if (plan.checksMayStart && WindowedRuntimeRunning()) {
        if (held_) {
            auto answer = QMessageBox::question(this, QStringLiteral("確認"),
                                                QStringLiteral("デバッグ中です。中止して起動しますか？"),
                                                QMessageBox::Yes | QMessageBox::No);
            if (answer != QMessageBox::Yes) return;
            ToolButton9Click();
        }
        held_.reset();
    }
    // Console runs are started through a terminal command built by TerminalCommand; that handle is
    // not kept, so T2Click cannot end it.
    if (plan.inTerminal) {
        std::vector<std::string> words{plan.program};
        words.insert(words.end(), plan.words.begin(), plan.words.end());
        std::vector<std::string> terminal = TerminalCommand(words);
        if (terminal.empty()) {
            QMessageBox::critical(this, QStringLiteral("エラー"),
                                  QStringLiteral("コンソール版を実行する端末が見つかりません。\r\n"
                                                 "環境変数TERMINALに端末のプログラムを指定してください。"));
            return;
        }
        std::unique_ptr<TProcess> started = TProcess::Start(Utf8ToCp932(CommandLineOf(terminal)));
        return;
    }
    std::unique_ptr<TProcess> started =
        TProcess::Start(Utf8ToCp932(QuoteWord(plan.program)), Utf8ToCp932(plan.arguments));
    // Only a plan marked as held keeps its handle, and it replaces any earlier one.
    if (plan.held) held_ = std::move(started);
}

void TEditorM::ToolButton8Click() {
    startRun(RunCommand::CompileAndRun);
}
void TEditorM::C1Click() {
    startRun(RunCommand::Compile);
}
void TEditorM::R3Click() {
    startRun(RunCommand::Run);
}
void TEditorM::CGI1Click() {
    startRun(RunCommand::CgiCompile);
}

void TEditorM::ToolButton9Click() {
    // held_ is not released here; only T2Click and a new start release it.
    CloseWindowedRuntimes();
}

void TEditorM::T2Click() {
    // Only the held run can be terminated; with none held, nothing happens.
    if (!held_) return;
    held_->Terminate();
    held_.reset();
}

} // namespace velloc
