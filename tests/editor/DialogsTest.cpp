// The make-executable dialog (with a stand-in runtime that records its
// arguments) and the About box; and the pictures of the editor's windows,
// rendered to PNG (into VELLOC_EDITOR_PICTURES when it names a folder).
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QThread>

#include <sys/stat.h>

#include <cstdlib>

#include "editor/CompU.h"
#include "editor/EditorMain.h"
#include "editor/EditorVersionDialog.h"
#include "editor/SettingDialog.h"
#include "platform/Encoding.h"
#include "tests/editor/EditorTestSupport.h"

namespace velloc {
namespace {

using test::ModalAnswers;
using test::Press;
using test::ReadAll;
using test::WriteAll;

// Each test gets its own temporary folder with the XDG data and config folders inside it. The
// program named by VELLOC_RUNTIME_STANDIN is copied there as Velloc with mode 0755, and its record
// file path goes in VELLOC_STANDIN_RECORD.
class Dialogs : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path().toStdString() + "/";
        // Pointing the XDG folders into the temporary folder keeps anything the editor stores
        // there apart from the user's own settings.
        setenv("XDG_DATA_HOME", (folder_ + "xdg-data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ + "xdg-config").c_str(), 1);
        record_ = folder_ + "record.txt";
        setenv("VELLOC_STANDIN_RECORD", record_.c_str(), 1);
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(VELLOC_RUNTIME_STANDIN), QString::fromStdString(folder_ + "Velloc")));
        chmod((folder_ + "Velloc").c_str(), 0755);
    }
    void TearDown() override {
        // A handler still queued means that an expected dialog never appeared. Clear then stops
        // the timer so that it cannot answer a later test's dialog.
        EXPECT_EQ(answers_.Pending(), 0);
        answers_.Clear();
        unsetenv("VELLOC_STANDIN_RECORD");
    }
    std::unique_ptr<TEditorM> Start(const QStringList& arguments = {}) {
        // The editor works over this test's folder; the test owns the window through the returned
        // pointer.
        auto w = std::make_unique<TEditorM>(EditorFolders::InFolder(folder_), arguments);
        w->show();
        return w;
    }
    QString Path(const std::string& name) const { return QString::fromStdString(folder_ + name); }

    QTemporaryDir dir_;
    std::string folder_, record_;
    ModalAnswers answers_;
};

TEST_F(Dialogs, MakeExecutableTotalsDropsAndRemoval) {
    // There are two files of 1536 bytes each. The expected label shows both together as 3072 bytes
    // and 2 KB, and one alone as 1536 bytes and 1 KB.
    WriteAll(folder_ + "a.bin", std::string(1536, 'a'));
    WriteAll(folder_ + "b.bin", std::string(1536, 'b'));
    WriteAll(folder_ + "c.bin", "c");
    mkdir((folder_ + "dir").c_str(), 0755);
    auto w = Start();
    TComp* comp = w->CompDialog();
    EXPECT_EQ(comp->windowTitle(), QStringLiteral("実行形式ファイルの作成"));
    EXPECT_EQ(comp->Label2()->text(), QStringLiteral("ファイル数: 0 個　計 0 KB( 0 Bytes)"));
    // A folder among the dropped files: the files before it are added, it is
    // reported, and the rest are ignored.
    QString message;
    // The answer is queued before the drop, because the error box is modal and DropFiles does not
    // return until the timer answers it.
    answers_.Then(Press(QMessageBox::Ok, &message));
    comp->DropFiles({Path("a.bin"), Path("b.bin"), Path("dir"), Path("c.bin")});
    EXPECT_EQ(message, QStringLiteral("ファイル`") + Path("dir") +
                           QStringLiteral("`は存在しないか、フォルダの可能性があります。"));
    ASSERT_EQ(comp->ListBox1()->count(), 2);
    EXPECT_EQ(comp->Label2()->text(), QStringLiteral("ファイル数: 2 個  計 2 KB( 3072 Bytes)"));
    // Row 1 holds b.bin, so after D1Click removes the selected row only a.bin is left.
    comp->ListBox1()->setCurrentRow(1);
    EXPECT_EQ(comp->Label3()->text(), QStringLiteral("サイズ: 1 KB( 1536 Bytes)"));
    comp->D1Click();
    EXPECT_EQ(comp->ListBox1()->count(), 1);
    EXPECT_EQ(comp->ListBox1()->item(0)->text(), Path("a.bin"));
    EXPECT_EQ(comp->Label2()->text(), QStringLiteral("ファイル数: 1 個  計 1 KB( 1536 Bytes)"));
    comp->C1Click();
    EXPECT_EQ(comp->Label2()->text(), QStringLiteral("ファイル数: 0 個  計 0 KB( 0 Bytes)"));
    // The context menu's remove item is there, with the others.
    QStringList items;
    // Separators are listed as "-" so that the expected order covers them too.
    for (QAction* a : comp->PopupMenu1()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("リストに追加(&A)"), QStringLiteral("リストから削除(&D)"),
                                  QStringLiteral("-"), QStringLiteral("リストをクリア(&C)")}));
}

TEST_F(Dialogs, MakeExecutableStartsTheRuntimeWithItsArguments) {
    WriteAll(folder_ + "prog.vel", "src\r\n");
    WriteAll(folder_ + "data.txt", "12345");
    auto w = Start({Path("prog.vel")});
    w->Action("O1")->setChecked(true);
    TComp* comp = w->CompDialog();
    QString packed;
    // The whole dialog session runs inside this handler, because M1Click opens the dialog modally
    // and returns only when it closes. The nested Then calls answer the message boxes opened from
    // within.
    answers_.Then([&](QWidget* d) {
        // The proposed name: beside the source, without an extension.
        EXPECT_EQ(comp->Edit1()->text(), Path("prog"));
        comp->DropFiles({Path("data.txt")});
        // An empty name is refused and the dialog stays.
        comp->Edit1()->setText(QStringLiteral("  "));
        QString empty;
        answers_.Then(Press(QMessageBox::Yes, &empty));
        comp->Button1Click();
        EXPECT_EQ(empty, QStringLiteral("ファイル名がありません。"));
        EXPECT_TRUE(d->isVisible());
        // The name is given with spaces around it, and the record expects folder + "out", so the
        // spaces are dropped.
        comp->Edit1()->setText(QStringLiteral(" out "));
        answers_.Then(Press(QMessageBox::Ok, &packed));
        comp->Button1Click();
    });
    w->M1Click();
    EXPECT_EQ(packed, QStringLiteral("パックしました。"));
    EXPECT_FALSE(comp->isVisible());
    EXPECT_EQ(comp->ListBox1()->count(), 0);
    EXPECT_TRUE(comp->CheckBox1()->isChecked());
    // The text went to prog.cvl, which the runtime compiles in place.
    EXPECT_EQ(ReadAll(folder_ + "prog.cvl"), "src\r\n");
    std::string recorded;
    // The runtime runs on its own, so the record is polled every 10 ms for up to 500 tries, about
    // 5 seconds, until its closing "--" line has been written.
    for (int i = 0; i < 500 && recorded.find("--\n") == std::string::npos; ++i) {
        QThread::msleep(10);
        recorded = ReadAll(record_);
    }
    // One line per recorded item, in order, with the dropped data file last before "--".
    EXPECT_EQ(recorded, folder_ + "Velloc\n" + folder_ + "prog.cvl\n-eco\n" + folder_ + "out\n" + folder_ +
                            "data.txt\n--\n");
}

TEST_F(Dialogs, MakeExecutableOfAnUntitledText) {
    auto w = Start();
    // With no file name, the proposed output is the untitled name inside the editor's folder.
    EXPECT_EQ(w->CompDialog()->ProposedName(), folder_ + "無題");
}

TEST_F(Dialogs, AboutBoxShowsThePictureVersionAndDate) {
    auto w = Start();
    TAboutDialog* about = w->AboutDialog();
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Velloc"));
    EXPECT_EQ(about->size(), QSize(400, 283));
    EXPECT_EQ(about->Label1()->text(), QStringLiteral("Velloc ver 0.97β"));
    EXPECT_EQ(about->Label2()->text(), QStringLiteral("Last Update 2006/12/07"));
    ASSERT_FALSE(about->Image()->pixmap().isNull());
    EXPECT_EQ(about->Image()->pixmap().size(), QSize(400, 150));
    // The About box is modal, so its Button1 is clicked from the queued handler, and afterwards
    // the box is hidden.
    answers_.Then([](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); });
    w->Action("About1")->trigger();
    EXPECT_FALSE(about->isVisible());
}

// Renders a window to PNG; the picture must not be blank.
void render(QWidget* window, const QString& name) {
    window->show();
    QCoreApplication::processEvents();
    QPixmap picture = window->grab();
    ASSERT_FALSE(picture.isNull()) << name.toStdString();
    QImage image = picture.toImage();
    QSet<QRgb> colours;
    // Every seventh pixel is sampled in both directions; more than three distinct colours counts
    // as a drawn window rather than a blank one.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3) << name.toStdString();
    const QByteArray folder = qgetenv("VELLOC_EDITOR_PICTURES");
    // The picture is saved only when the variable names a folder; otherwise the checks above are
    // the whole test.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QString::fromUtf8(folder) + "/" + name, "PNG"));
    }
}

TEST_F(Dialogs, PicturesOfTheWindows) {
    WriteAll(folder_ + "example.vel", "// 挨拶を表示する例\r\n"
                                      "function greet(name) {\r\n"
                                      "    if (name == \"\") {\r\n"
                                      "        return \"名前がありません\"\r\n"
                                      "    }\r\n"
                                      "    return \"こんにちは、\" + name + \"さん\" /* 敬称 */\r\n"
                                      "}\r\n"
                                      "\r\n"
                                      "class CCounter {\r\n"
                                      "    field count\r\n"
                                      "}\r\n"
                                      "\r\n"
                                      "for (i = 0; i < 3; i++) {\r\n"
                                      "    print(greet(\"Velloc\"))\r\n"
                                      "}\r\n");
    {
        // The example is Shift-JIS on disk, as every source is.
        std::string utf8 = ReadAll(folder_ + "example.vel");
        // The literal is UTF-8 in this source, so it is read back and rewritten as CP932 before
        // the editor opens it.
        WriteAll(folder_ + "example.vel", Utf8ToCp932(utf8));
    }
    auto w = Start({Path("example.vel")});
    w->resize(760, 520);
    // SCI_GOTOLINE takes a 0-based line, and SCI_COLOURISE from 0 to -1 styles the whole document
    // so the picture shows highlighting.
    w->Editor()->SendScintilla(QsciScintilla::SCI_GOTOLINE, 5UL);
    w->Editor()->SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
    render(w.get(), QStringLiteral("editor.png"));
    render(w->SettingDialog(), QStringLiteral("editor-settings.png"));
    w->CompDialog()->show();
    w->CompDialog()->DropFiles({Path("example.vel")});
    render(w->CompDialog(), QStringLiteral("editor-make-executable.png"));
    // The list is cleared and the dialog hidden so that the About picture is taken without it.
    w->CompDialog()->C1Click();
    w->CompDialog()->hide();
    render(w->AboutDialog(), QStringLiteral("editor-about.png"));
    w->SettingDialog()->hide();
    w->AboutDialog()->hide();
}

} // namespace
} // namespace velloc
