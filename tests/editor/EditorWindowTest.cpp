// The main window: menus, tool bar, title, file commands, the unsaved-changes
// check, the work-in-progress copy, find and replace, the status bar and
// dropped files, each on a small text in a private folder.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QDropEvent>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

#include "editor/EditorMain.h"
#include "editor/IniFile.h"
#include "editor/VellocLexer.h"
#include "tests/editor/EditorTestSupport.h"

namespace velloc {
namespace {

using test::Cancel;
using test::ChooseFile;
using test::Exists;
using test::ModalAnswers;
using test::Press;
using test::ReadAll;
using test::WriteAll;

// Each test runs an editor over its own temporary folder, with the XDG data and config folders
// inside it. answers_ holds, in order, the handlers for the modal dialogs that each step is
// expected to open.
class EditorWindow : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path().toStdString() + "/";
        setenv("XDG_DATA_HOME", (folder_ + "xdg-data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ + "xdg-config").c_str(), 1);
    }
    void TearDown() override {
        // Checked before Clear, so a handler left in the queue fails the test with this message.
        EXPECT_EQ(answers_.Pending(), 0) << "a dialog that was to be answered did not come";
        answers_.Clear();
    }
    std::unique_ptr<TEditorM> Start(const QStringList& arguments = {}) {
        auto window = std::make_unique<TEditorM>(EditorFolders::InFolder(folder_), arguments);
        window->show();
        return window;
    }
    // SCI_ADDTEXT inserts the given count of bytes at the caret, so Japanese text must be passed
    // as its UTF-8 bytes, and the caret ends after the insertion.
    static void Type(TEditorM& w, const std::string& text) {
        w.Editor()->SendScintilla(QsciScintilla::SCI_ADDTEXT, static_cast<unsigned long>(text.size()),
                                  text.c_str());
    }
    QString Path(const std::string& name) const { return QString::fromStdString(folder_ + name); }

    QTemporaryDir dir_;
    std::string folder_;
    ModalAnswers answers_;
};

// The menus as "text[shortcut]" lines, "-" for a separator, submenus indented.
void listMenu(const QMenu* menu, const std::string& indent, std::vector<std::string>& out) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out.push_back(indent + "-");
            continue;
        }
        QString line = QString::fromStdString(indent) + a->text();
        // PortableText gives the same shortcut text on every platform, for example Ctrl+Shift+Z.
        if (!a->shortcut().isEmpty()) line += "[" + a->shortcut().toString(QKeySequence::PortableText) + "]";
        out.push_back(line.toStdString());
        // Each level adds two spaces, so the エディタ submenu's items appear at four spaces in the
        // expected list.
        if (a->menu() != nullptr)
            listMenu(a->menu(), QString::fromStdString(indent + "  ").toStdString(), out);
    }
}

TEST_F(EditorWindow, MenusHaveEveryItemShortcutAndSeparator) {
    auto w = Start();
    std::vector<std::string> lines;
    // Top-level titles stand unindented, and their items follow at two spaces.
    for (QAction* top : w->menuBar()->actions()) {
        lines.push_back(top->text().toStdString());
        listMenu(top->menu(), "  ", lines);
    }
    const std::vector<std::string> expected = {"ファイル(&F)",
                                               "  新規作成(&N)[Ctrl+N]",
                                               "  -",
                                               "  開く(&O)",
                                               "  上書き保存(&S)",
                                               "  -",
                                               "  名前をつけて保存(&A)...",
                                               "  書きかけ保存(&X)",
                                               "  -",
                                               "  終了(&C)",
                                               "編集(&E)",
                                               "  元に戻す(&U)[Ctrl+Z]",
                                               "  やり直し(&R)[Ctrl+Shift+Z]",
                                               "  -",
                                               "  切り取り(&X)[Ctrl+X]",
                                               "  コピー(&C)[Ctrl+C]",
                                               "  貼り付け(&P)[Ctrl+V]",
                                               "  -",
                                               "  すべて選択(&A)[Ctrl+A]",
                                               "検索(&S)",
                                               "  検索(&F) [Ctrl+F]",
                                               "  次を検索(&N)[F3]",
                                               "  -",
                                               "  置換(&R)[Ctrl+R]",
                                               "実行(&R)",
                                               "  コンパイル + 実行(&D)[F9]",
                                               "  コンパイル(&C)[Ctrl+F9]",
                                               "  実行(&R)[F5]",
                                               "  停止(&S)[Ctrl+F2]",
                                               "  強制終了(&T)",
                                               "  -",
                                               "  CGI版コンパイル(&G)[Ctrl+F5]",
                                               "  -",
                                               "  最適化を行う(&O)",
                                               "  実行形式ファイルの作成(&M)",
                                               "設定(&Z)",
                                               "  エディタ(&E)",
                                               "    オートインデント(&A)",
                                               "    行数表示(&S)",
                                               "    フォント(&F)",
                                               "    エディタ背景色(&B)",
                                               "    ライン表示背景色(&L)",
                                               "    -",
                                               "    デフォルト(&D)",
                                               "  環境設定(&E)",
                                               "ヘルプ(&H)",
                                               "  マニュアル(&M)[F1]",
                                               "  バージョン情報(&A)"};
    EXPECT_EQ(lines, expected);

    // The context menu of the editing area.
    QMenu* popup = w->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> items;
    listMenu(popup, "", items);
    EXPECT_EQ(items, (std::vector<std::string>{"元に戻す(&U)", "やり直し(&R)", "-", "切り取る(&X)",
                                               "コピー(&C)", "貼り付け(&P)", "-", "すべて選択(&A)"}));
}

TEST_F(EditorWindow, ToolBarButtonsInOrderWithPictures) {
    auto w = Start();
    // Buttons are named by their actions' object names, with separators as "-". Each one must have
    // a picture at 32×32 and a button of 41×38.
    auto* bar = w->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> names;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) {
            names.push_back("-");
            continue;
        }
        names.push_back(a->objectName().toStdString());
        EXPECT_FALSE(a->icon().pixmap(32, 32).isNull()) << a->objectName().toStdString();
        QWidget* button = bar->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->size(), QSize(41, 38));
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"New1", "Open1", "Save1", "-", "Undo1", "Redo1", "-", "D2", "S2"}));
    EXPECT_EQ(bar->iconSize(), QSize(32, 32));
}

// The title is the file name, or 無題 when untitled, followed by the editor suffix, with " *" added
// while the text is modified.
TEST_F(EditorWindow, TitleFollowsFileNameAndModifiedFlag) {
    auto w = Start();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("無題 - Velloc Editor"));
    Type(*w, "x = 1");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("無題 - Velloc Editor *"));
    WriteAll(folder_ + "a.vel", "a\r\n");
    // The flag is cleared so that loading does not first ask about unsaved changes, which would
    // need a queued answer.
    w->Editor()->setModified(false);
    ASSERT_TRUE(w->LoadFile(Path("a.vel")));
    EXPECT_EQ(w->windowTitle(), Path("a.vel") + QStringLiteral(" - Velloc Editor"));
}

TEST_F(EditorWindow, UnsavedChangesAnswers) {
    // Cancel keeps the text, No discards it, Yes saves first (here through
    // Save as, the text being untitled).
    {
        auto w = Start();
        Type(*w, "keep");
        QString asked;
        // The answer is queued before New1Click, which blocks in the box's modal loop until the
        // timer answers.
        answers_.Then(Press(QMessageBox::Cancel, &asked));
        w->New1Click();
        EXPECT_EQ(asked, QStringLiteral("`無題`は変更されています。\r\n保存しますか？"));
        EXPECT_EQ(w->Text(), "keep");
        EXPECT_TRUE(w->Modified());

        answers_.Then(Press(QMessageBox::No));
        w->New1Click();
        EXPECT_EQ(w->Text(), "");
        EXPECT_FALSE(w->Modified());

        Type(*w, "saved");
        answers_.Then(Press(QMessageBox::Yes));
        // Yes on an untitled text leads to Save as, so a second answer follows for the file
        // dialog; filter 0 gives the name .vel.
        answers_.Then(ChooseFile(Path("first"), 0));
        w->New1Click();
        // The saved file gets a closing CR LF even though the typed text had no line end.
        EXPECT_EQ(ReadAll(folder_ + "first.vel"), "saved\r\n");
        EXPECT_EQ(w->Text(), "");
    }
    {
        // Closing: Cancel refuses, and the window stays.
        auto w = Start();
        Type(*w, "text");
        answers_.Then(Press(QMessageBox::Cancel));
        // close() returns false when the close event is ignored, so Cancel leaves the window open
        // and visible.
        EXPECT_FALSE(w->close());
        EXPECT_TRUE(w->isVisible());
        answers_.Then(Press(QMessageBox::No));
        EXPECT_TRUE(w->close());
    }
}

// The chosen filter decides which file opens. Filter 0 opens the .vel file of the chosen name,
// filter 1 the .txt one, and filter 2 the name as chosen.
TEST_F(EditorWindow, OpenTakesTheExtensionOfTheFilter) {
    WriteAll(folder_ + "a.txt", "text file\r\n");
    WriteAll(folder_ + "a.vel", "source file\r\n");
    WriteAll(folder_ + "b.dat", "other\r\n");
    struct Case {
        const char* chosen;
        int filter;
        const char* opened;
        const char* text;
    };
    const Case cases[] = {
        {"a.txt", 0, "a.vel", "source file\n"},
        {"a.vel", 1, "a.txt", "text file\n"},
        {"b.dat", 2, "b.dat", "other\n"},
    };
    auto w = Start();
    for (const Case& c : cases) {
        answers_.Then(ChooseFile(Path(c.chosen), c.filter));
        w->Open1Click();
        EXPECT_EQ(w->FileName(), Path(c.opened)) << c.chosen;
        EXPECT_EQ(w->Text(), c.text) << c.chosen;
        EXPECT_FALSE(w->Modified());
    }
    // With the first filter, c.txt opens c.vel, which does not exist: an
    // error box, and the text and name stay.
    WriteAll(folder_ + "c.txt", "c\r\n");
    QString error;
    answers_.Then(ChooseFile(Path("c.txt"), 0));
    answers_.Then(Press(QMessageBox::Ok, &error));
    w->Open1Click();
    EXPECT_TRUE(error.startsWith(QStringLiteral("ファイル`"))) << error.toStdString();
    // The name stays b.dat, the file of the last successful open.
    EXPECT_EQ(w->FileName(), Path("b.dat"));
}

TEST_F(EditorWindow, SaveAsAppendsTheFilterExtensionToANameWithout) {
    // A folder whose name holds a dot, for the last case.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("my.dir")));
    struct Case {
        const char* typed;
        int filter;
        const char* written;
    };
    const Case cases[] = {
        {"prog", 0, "prog.vel"},
        {"prog", 1, "prog.txt"},
        {"plain", 2, "plain"},
        {"named.txt", 0, "named.txt"},
        // Only the file's own name counts: a folder with a "." does not stop it.
        {"my.dir/inner", 0, "my.dir/inner.vel"},
    };
    auto w = Start();
    Type(*w, "x = 1\n");
    for (const Case& c : cases) {
        answers_.Then(ChooseFile(Path(c.typed), c.filter));
        // SaveAs1Click returns whether a file was written; the later No and Cancel steps expect
        // false.
        ASSERT_TRUE(w->SaveAs1Click()) << c.typed;
        EXPECT_EQ(ReadAll(folder_ + c.written), "x = 1\r\n") << c.typed;
        EXPECT_EQ(w->FileName(), Path(c.written));
        EXPECT_EQ(w->windowTitle(), Path(c.written) + QStringLiteral(" - Velloc Editor"));
    }
    // An existing file: No keeps it, Yes overwrites it.
    Type(*w, "y\n");
    QString asked;
    // The icon starts as NoIcon so that a box that never appears cannot pass as a Warning.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    answers_.Then(ChooseFile(Path("prog.vel"), 0));
    // Two queued answers: the file dialog picks an existing file, then the overwrite question is
    // answered No.
    answers_.Then(Press(QMessageBox::No, &asked, &icon));
    EXPECT_FALSE(w->SaveAs1Click());
    EXPECT_EQ(asked, QStringLiteral("ファイル\"") + Path("prog.vel") +
                         QStringLiteral("\"は既に存在します。\r\n上書きしますか？"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(ReadAll(folder_ + "prog.vel"), "x = 1\r\n");
    answers_.Then(ChooseFile(Path("prog.vel"), 0));
    answers_.Then(Press(QMessageBox::Yes));
    EXPECT_TRUE(w->SaveAs1Click());
    // The second typing lands after the first, since the caret stayed at the end of the earlier
    // insertion.
    EXPECT_EQ(ReadAll(folder_ + "prog.vel"), "x = 1\r\ny\r\n");
    // A cancelled dialog fails and writes nothing.
    answers_.Then(Cancel());
    EXPECT_FALSE(w->SaveAs1Click());
}

// Typing at the start of the opened file puts c before a. Save rewrites the file in place with CR
// LF lines and drops the " *" from the title.
TEST_F(EditorWindow, SaveWritesCrLfLinesAndClearsTheModifiedFlag) {
    WriteAll(folder_ + "s.vel", "a\r\nb\r\n");
    auto w = Start({Path("s.vel")});
    EXPECT_EQ(w->FileName(), Path("s.vel"));
    Type(*w, "c\n");
    ASSERT_TRUE(w->Modified());
    w->Action("Save1")->trigger();
    EXPECT_EQ(ReadAll(folder_ + "s.vel"), "c\r\na\r\nb\r\n");
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(w->windowTitle(), Path("s.vel") + QStringLiteral(" - Velloc Editor"));
}

TEST_F(EditorWindow, ShiftJisFileRoundTripsByteForByte) {
    // Japanese text, a half-width katakana, an unassigned double-byte code, a
    // lone lead byte at a line's end and a byte that is no character at all.
    const std::string bytes = "\x82\xA0\x82\xA2 = \"\xB1\"\r\n\x85\x40 x\xFD\r\n\x81\r\nend\r\n";
    WriteAll(folder_ + "sjis.vel", bytes);
    auto w = Start({Path("sjis.vel")});
    EXPECT_EQ(w->Text().substr(0, 6), "\xE3\x81\x82\xE3\x81\x84"); // あい
    w->Action("Save1")->trigger();
    // Saving unchanged must write back the very bytes that were read, so the bytes of no character
    // have to survive the trip through the editor text.
    EXPECT_EQ(ReadAll(folder_ + "sjis.vel"), bytes);
    // Edited and saved as: the unconvertible bytes still survive.
    w->Editor()->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
    Type(*w, "more\n");
    answers_.Then(ChooseFile(Path("copy.vel"), 0));
    w->Action("SaveAs1")->trigger();
    EXPECT_EQ(ReadAll(folder_ + "copy.vel"), bytes + "more\r\n");
}

// A UTF-8 file keeps its encoding, mark included, when saved, and its line ends become CR LF. New
// goes back to Shift-JIS, so the same added text is then saved in Shift-JIS bytes.
TEST_F(EditorWindow, Utf8FilesAreSavedBackAsUtf8) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string added = "\xE8\xBF\xBD\xE5\x8A\xA0\n"; // 追加
    struct Case {
        const char* name;
        std::string bytes, saved;
        FileEncoding encoding;
    };
    const Case cases[] = {
        // LF line ends, as Linux editors write; an emoji Shift-JIS cannot hold.
        {"plain.vel", "println(\"\xE7\xB5\x82\xE3\x82\x8F\xE3\x82\x8A\")\nx = \"\xF0\x9F\x98\x80\"\n",
         "println(\"\xE7\xB5\x82\xE3\x82\x8F\xE3\x82\x8A\")\r\nx = \"\xF0\x9F\x98\x80\"\r\n",
         FileEncoding::Utf8},
        {"bom.vel", bom + "a = 1\r\nb = \"\xC3\xA9\"\r\n", bom + "a = 1\r\nb = \"\xC3\xA9\"\r\n",
         FileEncoding::Utf8WithBom},
        {"bom-ascii.vel", bom + "x\r\n", bom + "x\r\n", FileEncoding::Utf8WithBom},
    };
    for (const Case& c : cases) {
        WriteAll(folder_ + c.name, c.bytes);
        auto w = Start({Path(c.name)});
        EXPECT_EQ(w->Encoding(), c.encoding) << c.name;
        // The text's first character is compared with the saved bytes after the 3-byte mark, so a
        // mark kept in the text would fail here.
        EXPECT_EQ(w->Text().substr(0, 1), c.saved.substr(c.encoding == FileEncoding::Utf8WithBom ? 3 : 0, 1))
            << c.name << ": the mark is no part of the text";
        w->Editor()->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
        Type(*w, added);
        w->Action("Save1")->trigger();
        EXPECT_EQ(ReadAll(folder_ + c.name), c.saved + "\xE8\xBF\xBD\xE5\x8A\xA0\r\n") << c.name;
        EXPECT_FALSE(w->Modified()) << c.name;

        // New starts a Shift-JIS text again.
        w->New1Click();
        EXPECT_EQ(w->Encoding(), FileEncoding::ShiftJis);
        Type(*w, added);
        answers_.Then(ChooseFile(Path("new.vel"), 0));
        w->Action("SaveAs1")->trigger();
        EXPECT_EQ(ReadAll(folder_ + "new.vel"), "\x92\xC7\x89\xC1\r\n") << c.name;
        // The file is removed so that the next case's Save as does not meet an existing file and
        // an overwrite question.
        std::remove((folder_ + "new.vel").c_str());
    }
}

// X1Click writes the work-in-progress copy in the text's own encoding. A fresh editor restores it
// with that encoding and its file name, so Save writes back to u.vel.
TEST_F(EditorWindow, AUtf8WorkInProgressCopyStaysUtf8) {
    WriteAll(folder_ + "u.vel", "x = \"\xF0\x9F\x98\x80\"\n");
    {
        auto w = Start({Path("u.vel")});
        Type(*w, "y = 1\n");
        w->X1Click();
        EXPECT_EQ(ReadAll(folder_ + "Velloc_Editing.txt"), "y = 1\r\nx = \"\xF0\x9F\x98\x80\"\r\n");
    }
    auto w = Start();
    EXPECT_EQ(w->Encoding(), FileEncoding::Utf8);
    w->Action("Save1")->trigger();
    EXPECT_EQ(ReadAll(folder_ + "u.vel"), "y = 1\r\nx = \"\xF0\x9F\x98\x80\"\r\n");
}

// For an untitled text and then a named one, X1Click closes the window and stores both the copy
// and the name, 無題 when untitled, under Editor/Editing in editor.ini. The next start restores
// both.
TEST_F(EditorWindow, WorkInProgressCopySurvivesARestart) {
    struct Case {
        bool titled;
        QString title;
    };
    WriteAll(folder_ + "wip.vel", "old\r\n");
    for (bool titled : {false, true}) {
        {
            auto w = titled ? Start({Path("wip.vel")}) : Start();
            Type(*w, "draft\n");
            w->X1Click();
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(ReadAll(folder_ + "Velloc_Editing.txt"), titled ? "draft\r\nold\r\n" : "draft\r\n");
            IniFile ini(folder_ + "editor.ini");
            // "?" is the default, so a missing key fails here instead of passing as an empty name.
            EXPECT_EQ(ini.readString("Editor", "Editing", "?"), titled ? folder_ + "wip.vel" : "無題");
        }
        auto w = Start();
        EXPECT_EQ(w->Text(), titled ? "draft\nold\n" : "draft\n");
        EXPECT_EQ(w->FileName(), titled ? Path("wip.vel") : QString());
        EXPECT_EQ(w->windowTitle(),
                  (titled ? Path("wip.vel") : QStringLiteral("無題")) + QStringLiteral(" - Velloc Editor"));
        // New discards the copy and empties the key.
        w->New1Click();
        EXPECT_FALSE(Exists(folder_ + "Velloc_Editing.txt"));
        EXPECT_EQ(IniFile(folder_ + "editor.ini").readString("Editor", "Editing", "?"), "");
    }
    // Save discards it as well; a command-line file replaces the restored text.
    {
        auto w = Start();
        Type(*w, "again\n");
        w->X1Click();
    }
    // When started with a file, that file's text is shown instead of the copy, and the copy stays
    // on disk until Save.
    auto w = Start({Path("wip.vel")});
    EXPECT_EQ(w->Text(), "old\n");
    EXPECT_TRUE(Exists(folder_ + "Velloc_Editing.txt"));
    w->Action("Save1")->trigger();
    EXPECT_FALSE(Exists(folder_ + "Velloc_Editing.txt"));
}

// Line starts in the typed text are 0, 8, 16 and 25, each line plus its LF, and "WHILE" spans 25
// to 30.
TEST_F(EditorWindow, FindWithEachOption) {
    auto w = Start();
    Type(*w, "While x\nwhile y\nawhile z\nWHILE\n");
    TFindDialog* find = w->FindDialog();
    w->Find2Click();
    ASSERT_TRUE(find->isVisible());
    struct Case {
        const char* text;
        bool down, matchCase, wholeWord;
        long from;             // caret before
        long selStart, selEnd; // the selection found
    };
    // Starting from 9 with case and whole word, the only lower-case "while" ahead is the one at 17
    // inside "awhile", which is not a whole word, so nothing is found.
    const Case cases[] = {
        {"while", true, false, false, 0, 0, 5}, // case ignored: "While"
        {"while", true, true, false, 0, 8, 13}, // case matched: "while"
        {"while", true, true, true, 9, 0, 0},   // "awhile" is no whole word: not found
        {"WHILE", true, true, false, 0, 25, 30},
        {"while", false, false, false, 31, 25, 30}, // backwards from the end: "WHILE"
        {"while", true, false, true, 14, 25, 30},   // whole word skips "awhile"
    };
    for (const Case& c : cases) {
        w->Editor()->SendScintilla(QsciScintilla::SCI_GOTOPOS, static_cast<unsigned long>(c.from));
        find->findEdit()->setText(QString::fromUtf8(c.text));
        (c.down ? find->downButton() : find->upButton())->setChecked(true);
        find->matchCaseBox()->setChecked(c.matchCase);
        find->wholeWordBox()->setChecked(c.wholeWord);
        QString message;
        // A not-found box is expected only when a case gives an empty selection, so only then is
        // an answer queued.
        if (c.selStart == c.selEnd) answers_.Then(Press(QMessageBox::Ok, &message));
        w->FindNext1Click();
        long start = w->Editor()->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
        long end = w->Editor()->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
        if (c.selStart == c.selEnd) {
            // Nothing found: no selection, the caret where the search started,
            // and the message with the searched text between backquotes.
            EXPECT_EQ(start, end);
            EXPECT_EQ(start, c.from);
            EXPECT_EQ(message, QStringLiteral("検索語`") + QString::fromUtf8(c.text) +
                                   QStringLiteral("`が見つかりません。"));
        } else {
            EXPECT_EQ(start, c.selStart) << c.text << " from " << c.from;
            EXPECT_EQ(end, c.selEnd) << c.text << " from " << c.from;
        }
    }
}

// With "def" selected, from 4 to 7, and no match, the caret ends at 7 when searching down and at 4
// when searching up.
TEST_F(EditorWindow, FindNothingClearsTheSelectionTowardsTheDirection) {
    auto w = Start();
    Type(*w, "abc def abc");
    for (bool down : {true, false}) {
        w->Editor()->SendScintilla(QsciScintilla::SCI_SETSEL, 4UL, 7L); // "def"
        w->FindDialog()->findEdit()->setText(QStringLiteral("zzz"));
        (down ? w->FindDialog()->downButton() : w->FindDialog()->upButton())->setChecked(true);
        QString message;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        answers_.Then(Press(QMessageBox::Ok, &message, &icon));
        w->FindNext1Click();
        EXPECT_EQ(icon, QMessageBox::Information);
        EXPECT_EQ(message, QStringLiteral("検索語`zzz`が見つかりません。"));
        long start = w->Editor()->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
        long end = w->Editor()->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
        EXPECT_EQ(start, end);
        EXPECT_EQ(start, down ? 7 : 4);
    }
}

TEST_F(EditorWindow, ReplaceOneAndAllWithOptions) {
    struct Case {
        const char* name;
        bool all, matchCase, wholeWord, down;
        long from;
        const char* expected;
    };
    // In "cat cat Cat cats" the occurrences start at 0, 4, 8 and 12. Down from 6, the match at 4
    // began before the caret and stays, so only 8 and 12 change; up from 7, only 0 and 4 change.
    const Case cases[] = {
        {"one from the start", false, false, false, true, 0, "X cat Cat cats\n"},
        {"all", true, false, false, true, 0, "X X X Xs\n"},
        {"all matching case", true, true, false, true, 0, "X X Cat Xs\n"},
        {"all whole words", true, false, true, true, 0, "X X X cats\n"},
        {"all from the middle down", true, false, false, true, 6, "cat cat X Xs\n"},
        {"all upwards from the middle", true, false, false, false, 7, "X X Cat cats\n"},
    };
    for (const Case& c : cases) {
        auto w = Start();
        Type(*w, "cat cat Cat cats\n");
        w->Editor()->SendScintilla(QsciScintilla::SCI_GOTOPOS, static_cast<unsigned long>(c.from));
        TFindDialog* r = w->ReplaceDialog();
        w->Replace1Click();
        r->findEdit()->setText(QStringLiteral("cat"));
        r->replaceEdit()->setText(QStringLiteral("X"));
        r->matchCaseBox()->setChecked(c.matchCase);
        r->wholeWordBox()->setChecked(c.wholeWord);
        (c.down ? r->downButton() : r->upButton())->setChecked(true);
        (c.all ? r->replaceAllButton() : r->replaceButton())->click();
        EXPECT_EQ(w->Text(), c.expected) << c.name;
        // One undo takes the whole replacement back.
        w->Action("Undo1")->trigger();
        EXPECT_EQ(w->Text(), "cat cat Cat cats\n") << c.name;
        w->Editor()->setModified(false);
    }
    // Nothing to replace: the not-found message.
    auto w = Start();
    Type(*w, "abc\n");
    w->ReplaceDialog()->findEdit()->setText(QStringLiteral("q"));
    QString message;
    answers_.Then(Press(QMessageBox::Ok, &message));
    w->ReplaceDialog()->replaceAllButton()->click();
    EXPECT_EQ(message, QStringLiteral("検索語`q`が見つかりません。"));
    w->Editor()->setModified(false);
}

// The panel shows "line: column". Text changes and a released mouse click update it; keyboard
// moves do not.
TEST_F(EditorWindow, StatusBarFollowsTextChangesAndMouseReleaseOnly) {
    auto w = Start();
    EXPECT_EQ(w->StatusPanel()->text(), QStringLiteral("  1: 1"));
    EXPECT_EQ(w->StatusPanel()->width(), 300);
    Type(*w, "first\nsecond line\n日本語");
    QCoreApplication::processEvents();
    EXPECT_EQ(w->StatusPanel()->text(), QStringLiteral("  3: 4"));
    // A keyboard move changes nothing.
    QTest::keyClick(w->Editor(), Qt::Key_Up);
    QTest::keyClick(w->Editor(), Qt::Key_Home);
    EXPECT_EQ(w->StatusPanel()->text(), QStringLiteral("  3: 4"));
    // A click on the start of the first line, released: "1: 1".
    QWidget* view = w->Editor()->viewport();
    long pos0 = 0;
    // These are the window coordinates of position 0. The click goes 1 and 2 pixels inside that
    // point so it lands at the start of the first line.
    int x = static_cast<int>(w->Editor()->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, pos0));
    int y = static_cast<int>(w->Editor()->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, pos0));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(x + 1, y + 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->StatusPanel()->text(), QStringLiteral("  1: 1"));
    w->Editor()->setModified(false);
}

TEST_F(EditorWindow, DroppedFilesOpenTheFirst) {
    WriteAll(folder_ + "one.vel", "one\r\n");
    WriteAll(folder_ + "two.vel", "two\r\n");
    auto w = Start();
    Type(*w, "unsaved");
    // The window and its editing area take drops of files: a drag that
    // enters is accepted, and the drop opens the first file.
    EXPECT_TRUE(w->acceptDrops());
    // Builds a drag-enter and a drop carrying both files' URLs; both events must be accepted.
    auto drop = [&](QWidget* target) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Path("one.vel")), QUrl::fromLocalFile(Path("two.vel"))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
    };
    // Cancel keeps the text; No lets the first file in.
    answers_.Then(Press(QMessageBox::Cancel));
    // The first drop goes to the editing area's viewport and the second to the main window, so
    // both receivers are exercised.
    drop(w->Editor()->viewport());
    EXPECT_EQ(w->Text(), "unsaved");
    answers_.Then(Press(QMessageBox::No));
    drop(w.get());
    EXPECT_EQ(w->Text(), "one\n");
    EXPECT_EQ(w->FileName(), Path("one.vel"));
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(w->windowTitle(), Path("one.vel") + QStringLiteral(" - Velloc Editor"));
}

// A1 toggles auto-indent and N10 the margin, whose width is 0 while hidden. B1, L1 and F1 open
// colour and font dialogs whose choice is applied, and D1 restores the starting font and colours.
TEST_F(EditorWindow, AppearanceCommandsAndDefault) {
    auto w = Start();
    const QFont start = w->EditorFont();
    EXPECT_EQ(start.family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(start.pointSize(), 13);
    EXPECT_TRUE(w->Action("A1")->isChecked());
    EXPECT_TRUE(w->Editor()->autoIndent());
    w->Action("A1")->trigger();
    EXPECT_FALSE(w->Action("A1")->isChecked());
    EXPECT_FALSE(w->Editor()->autoIndent());
    w->Action("N10")->trigger();
    EXPECT_FALSE(w->GutterVisible());
    EXPECT_FALSE(w->Action("N10")->isChecked());
    EXPECT_EQ(w->Editor()->marginWidth(0), 0);
    w->Action("N10")->trigger();
    EXPECT_GT(w->Editor()->marginWidth(0), 0);

    // The colour dialogs: the chosen colour is taken.
    answers_.Then([](QWidget* d) {
        auto* dialog = qobject_cast<QColorDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(10, 20, 30));
        dialog->accept();
    });
    w->Action("B1")->trigger();
    EXPECT_EQ(w->EditorColor(), QColor(10, 20, 30));
    // The chosen background reaches the lexer as well, checked here on its Identifier style.
    EXPECT_EQ(w->Lexer()->paper(TVellocLexer::Identifier), QColor(10, 20, 30));
    answers_.Then([](QWidget* d) {
        auto* dialog = qobject_cast<QColorDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(40, 50, 60));
        dialog->accept();
    });
    w->Action("L1")->trigger();
    EXPECT_EQ(w->GutterColor(), QColor(40, 50, 60));
    answers_.Then([](QWidget* d) {
        auto* dialog = qobject_cast<QFontDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        QFont f(QStringLiteral("IPAPGothic"), 20);
        dialog->setCurrentFont(f);
        dialog->accept();
    });
    w->Action("F1")->trigger();
    EXPECT_EQ(w->EditorFont().family(), QStringLiteral("IPAPGothic"));
    // The chosen font reaches the lexer too, checked here on the Comment style.
    EXPECT_EQ(w->Lexer()->font(TVellocLexer::Comment).family(), QStringLiteral("IPAPGothic"));

    w->Action("D1")->trigger();
    EXPECT_EQ(w->EditorFont(), start);
    // The defaults are checked by inequality only: both colours must differ from the ones chosen
    // above.
    EXPECT_NE(w->EditorColor(), QColor(10, 20, 30));
    EXPECT_NE(w->GutterColor(), QColor(40, 50, 60));
}

} // namespace
} // namespace velloc
