// Settings: "editor.ini" written at close and applied at start, the settings
// dialog's checks and what it stores, and the file associations written into
// a private data folder.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "editor/EditorMain.h"
#include "editor/FileAssociations.h"
#include "editor/IniFile.h"
#include "editor/SettingDialog.h"
#include "tests/editor/EditorTestSupport.h"

namespace velloc {
namespace {

using test::Exists;
using test::ModalAnswers;
using test::Press;
using test::ReadAll;
using test::WriteAll;

// Each test gets its own temporary folder as the editor folder, and XDG_DATA_HOME and
// XDG_CONFIG_HOME are pointed inside it, so editor.ini, the desktop entries and mimeapps.list are
// all written there and never into the user's own data.
class Settings : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The trailing separator matters: the expectations below compare folder strings exactly
        // and append file names straight onto folder_.
        folder_ = dir_.path().toStdString() + "/";
        data_ = folder_ + "xdg-data";
        setenv("XDG_DATA_HOME", data_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ + "xdg-config").c_str(), 1);
    }
    void TearDown() override {
        // Every answer queued with answers_.Then must have been taken by a message box, so one
        // left over means an expected box never appeared; Clear keeps it from reaching the next
        // test.
        EXPECT_EQ(answers_.Pending(), 0);
        answers_.Clear();
    }
    // Every editor started here uses folder_, so a later Start reads the editor.ini that an
    // earlier window wrote when it closed.
    std::unique_ptr<TEditorM> Start() {
        auto w = std::make_unique<TEditorM>(EditorFolders::InFolder(folder_));
        w->show();
        return w;
    }
    // The folder must end with a separator because the names are appended directly; both scripts
    // are made executable, since these are the files the dialog's folder check looks for.
    void MakeRuntimes(const std::string& folder) {
        mkdir(folder.c_str(), 0755);
        WriteAll(folder + "Velloc", "#!/bin/sh\n");
        WriteAll(folder + "ConsoleVelloc", "#!/bin/sh\n");
        chmod((folder + "Velloc").c_str(), 0755);
        chmod((folder + "ConsoleVelloc").c_str(), 0755);
    }

    QTemporaryDir dir_;
    std::string folder_, data_;
    ModalAnswers answers_;
};

// With no editor.ini present the window falls back to its defaults, and merely starting it writes
// no file.
TEST_F(Settings, FreshInstallationDefaults) {
    auto w = Start();
    EXPECT_TRUE(w->Action("A1")->isChecked());
    EXPECT_TRUE(w->GutterVisible());
    EXPECT_EQ(w->EditorFont().family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(w->EditorFont().pointSize(), 13);
    EXPECT_TRUE(w->Optimize());
    EXPECT_EQ(w->WindowedFolder(), folder_);
    EXPECT_EQ(w->ConsoleFolder(), folder_);
    EXPECT_FALSE(Exists(folder_ + "editor.ini"));
}

TEST_F(Settings, WrittenAtCloseAndAppliedAtStart) {
    {
        auto w = Start();
        QFont font = EditorFontFor(QStringLiteral("IPAPGothic"), 17);
        font.setBold(true);
        font.setItalic(true);
        w->SetEditorFont(font, QColor(1, 2, 3));
        w->SetEditorColor(QColor(250, 240, 230));
        w->SetGutterColor(QColor(200, 100, 50));
        w->SetGutterVisible(false);
        // Each trigger flips a checkable action from its starting state, so the matching keys
        // below read 0.
        w->Action("A1")->trigger();
        w->Action("O1")->trigger();
        w->setGeometry(40, 50, 700, 450);
        // close() returns true when the window accepts the close, and editor.ini is written at
        // that point; the block then ends w's life.
        ASSERT_TRUE(w->close());
    }
    IniFile ini(folder_ + "editor.ini");
    struct Key {
        const char* section;
        const char* key;
        const char* value;
    };
    // Colors are stored as one integer with red in the low byte, e.g. QColor(250, 240, 230) gives
    // 230*65536 + 240*256 + 250 = 15134970.
    const Key keys[] = {
        {"Editor", "AutoIndent", "0"},
        {"Compiler", "DoOptimization", "0"},
        {"Editor", "Gutter", "0"},
        {"Editor", "FontName", "IPAPGothic"},
        {"Editor", "FontSize", "17"},
        {"Editor", "FontColor", "197121"}, // 0x030201: red in the low byte
        {"Editor", "FontStyle", "3"},
        {"Editor", "EditBGColor", "15134970"},  // 0xE6F0FA
        {"Editor", "GutterBGColor", "3302600"}, // 0x3264C8
        {"Form", "Width", "700"},
        {"Form", "Height", "450"},
        {"Form", "Maximized", "0"},
    };
    // The default "?" turns a missing key into a visible mismatch, and streaming k.key names the
    // failing key.
    for (const Key& k : keys) EXPECT_EQ(ini.readString(k.section, k.key, "?"), k.value) << k.key;

    auto w = Start();
    EXPECT_FALSE(w->Action("A1")->isChecked());
    EXPECT_FALSE(w->Editor()->autoIndent());
    EXPECT_FALSE(w->Optimize());
    EXPECT_FALSE(w->GutterVisible());
    EXPECT_FALSE(w->Action("N10")->isChecked());
    EXPECT_EQ(w->EditorFont().family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(w->EditorFont().pointSize(), 17);
    EXPECT_TRUE(w->EditorFont().bold());
    EXPECT_TRUE(w->EditorFont().italic());
    EXPECT_EQ(w->FontColor(), QColor(1, 2, 3));
    EXPECT_EQ(w->EditorColor(), QColor(250, 240, 230));
    EXPECT_EQ(w->GutterColor(), QColor(200, 100, 50));
    EXPECT_EQ(w->width(), 700);
    EXPECT_EQ(w->height(), 450);
}

TEST_F(Settings, DialogChecksTheRuntimeFoldersAndStoresThem) {
    const std::string other = folder_ + "other/";
    MakeRuntimes(other);
    auto w = Start();
    TSetting* s = w->SettingDialog();
    // While CheckBox1 is checked, Edit1 and Button1 stay disabled and Edit1 shows the editor
    // folder; one click unchecks it and enables both.
    EXPECT_TRUE(s->CheckBox1()->isChecked());
    EXPECT_FALSE(s->Edit1()->isEnabled());
    EXPECT_FALSE(s->Button1()->isEnabled());
    EXPECT_EQ(s->Edit1()->text().toStdString(), folder_);
    s->CheckBox1()->click();
    EXPECT_TRUE(s->Edit1()->isEnabled());
    EXPECT_TRUE(s->Button1()->isEnabled());

    struct Case {
        std::string folder;
        QString message;
    };
    // Each case must raise exactly one message box whose text matches in full, including the \r\n
    // between its two sentences.
    const Case cases[] = {
        {folder_ + "missing/",
         QStringLiteral("フォルダ`%1missing/`が見つかりません。").arg(QString::fromStdString(folder_))},
        {folder_, QStringLiteral("フォルダ`%1`内にランタイムがありません。\r\n`Velloc`がありません。")
                      .arg(QString::fromStdString(folder_))},
    };
    for (const Case& c : cases) {
        s->Edit1()->setText(QString::fromStdString(c.folder));
        QString message;
        // The answer is queued before BitBtn1Click, which raises the box; pressing Ok copies the
        // box's text into message.
        answers_.Then(Press(QMessageBox::Ok, &message));
        s->BitBtn1Click();
        EXPECT_EQ(message, c.message);
        // A refused folder leaves the stored windowed folder unchanged.
        EXPECT_EQ(w->WindowedFolder(), folder_);
    }
    // The console runtime is checked as well (it is not in the editor folder).
    s->Edit1()->setText(QString::fromStdString(folder_ + "other")); // no trailing separator
    // The windowed runtime is found in "other" even without a trailing separator, so the message
    // ends with only the console runtime missing.
    QString message;
    answers_.Then(Press(QMessageBox::Ok, &message));
    s->BitBtn1Click();
    EXPECT_TRUE(message.endsWith(QStringLiteral("`ConsoleVelloc`がありません。"))) << message.toStdString();

    // With both folders pointing at a folder that holds both runtimes, no message box is expected,
    // so none is queued; the new folders reach the window and editor.ini at once, before any
    // close.
    s->CheckBox2()->click();
    s->Edit2()->setText(QString::fromStdString(other));
    s->BitBtn1Click();
    EXPECT_EQ(w->WindowedFolder(), other);
    EXPECT_EQ(w->ConsoleFolder(), other);
    IniFile ini(folder_ + "editor.ini");
    EXPECT_EQ(ini.readString("Path", "Velloc", "?"), other);
    EXPECT_EQ(ini.readString("Path", "Console", "?"), other);
    EXPECT_EQ(ini.readString("Path", "Default_Velloc", "?"), "0");
    EXPECT_EQ(ini.readString("Path", "Default_Console", "?"), "0");

    // A restart reads them back, into the window and the dialog.
    auto again = std::make_unique<TEditorM>(EditorFolders::InFolder(folder_));
    // Constructing the editor without showing it is enough to read editor.ini back.
    EXPECT_EQ(again->WindowedFolder(), other);
    EXPECT_FALSE(again->SettingDialog()->CheckBox1()->isChecked());
    EXPECT_EQ(again->SettingDialog()->Edit2()->text().toStdString(), other);
}

// RegisterAssociations takes the data folder, whether to associate source files, whether to
// associate compiled programs, and three folders; the first and last of these appear in the Exec
// lines checked below.
TEST_F(Settings, AssociationsAreInstalledAndRemoved) {
    const std::string r = folder_ + "rt/", c = folder_ + "con/", e = folder_;
    const std::string apps = data_ + "/applications/";
    AssociationResult result = RegisterAssociations(data_, true, true, r, c, e);
    ASSERT_TRUE(result.ok) << result.failedPath;
    EXPECT_TRUE(SourceAssociated(data_));
    EXPECT_TRUE(CompiledAssociated(data_));
    std::string source = ReadAll(apps + "velloc-source.desktop");
    // The source entry starts the runtime with -co after the file, while the compiled entry passes
    // the file alone.
    EXPECT_NE(source.find("Exec=\"" + r + "Velloc\" %f -co\n"), std::string::npos) << source;
    EXPECT_NE(source.find("MimeType=text/x-velloc;\n"), std::string::npos);
    EXPECT_NE(ReadAll(apps + "velloc-compiled.desktop").find("Exec=\"" + r + "Velloc\" %f\n"),
              std::string::npos);
    EXPECT_NE(ReadAll(apps + "velloc-editor.desktop").find("Exec=\"" + e + "VellocEditor\" %f\n"),
              std::string::npos);
    EXPECT_NE(ReadAll(data_ + "/mime/packages/velloc-source.xml").find("<glob pattern=\"*.vel\"/>"),
              std::string::npos);
    EXPECT_NE(ReadAll(data_ + "/mime/packages/velloc-compiled.xml").find("<glob pattern=\"*.cvl\"/>"),
              std::string::npos);
    IniFile defaults(apps + "mimeapps.list");
    EXPECT_EQ(defaults.readString("Default Applications", "text/x-velloc", ""), "velloc-source.desktop");
    EXPECT_EQ(defaults.readString("Default Applications", "application/x-velloc-compiled", ""),
              "velloc-compiled.desktop");

    // Both unchecked: everything goes.
    result = RegisterAssociations(data_, false, false, r, c, e);
    EXPECT_TRUE(result.ok);
    // Removal reports a count, which is five after the full install above.
    EXPECT_EQ(result.removed, 5);
    for (const char* f : {"velloc-source.desktop", "velloc-compiled.desktop", "velloc-editor.desktop"})
        EXPECT_FALSE(Exists(apps + f)) << f;
    EXPECT_FALSE(SourceAssociated(data_));
    EXPECT_FALSE(CompiledAssociated(data_));
    EXPECT_FALSE(IniFile(apps + "mimeapps.list").hasKey("Default Applications", "text/x-velloc"));

    // Only compiled programs: the editor's entry is written as well.
    RegisterAssociations(data_, false, true, r, c, e);
    EXPECT_TRUE(Exists(apps + "velloc-editor.desktop"));
    EXPECT_FALSE(Exists(apps + "velloc-source.desktop"));
    EXPECT_TRUE(CompiledAssociated(data_));

    // A folder with a quotation mark and a dollar sign is quoted for the desktop.
    EXPECT_EQ(DesktopExec("/a b/\"$x\"/Velloc", "-co"), "\"/a b/\\\\\"\\\\$x\\\\\"/Velloc\" %f -co");
}

TEST_F(Settings, DialogRegistersTheAssociationsItsBoxesAsk) {
    // The runtimes are placed in the editor folder so that the folder check passes and no message
    // box appears.
    MakeRuntimes(folder_);
    auto w = Start();
    TSetting* s = w->SettingDialog();
    // CheckBox3 starts unchecked; after storing, both associations exist under the test's data
    // folder, and a new editor shows both boxes checked again.
    EXPECT_FALSE(s->CheckBox3()->isChecked());
    s->CheckBox3()->setChecked(true);
    s->CheckBox4()->setChecked(true);
    s->BitBtn1Click();
    EXPECT_TRUE(SourceAssociated(data_));
    EXPECT_TRUE(CompiledAssociated(data_));
    auto again = std::make_unique<TEditorM>(EditorFolders::InFolder(folder_));
    EXPECT_TRUE(again->SettingDialog()->CheckBox3()->isChecked());
    EXPECT_TRUE(again->SettingDialog()->CheckBox4()->isChecked());
}

} // namespace
} // namespace velloc
