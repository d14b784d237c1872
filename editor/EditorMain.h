// The editor's main window (TEditorM): one Shift-JIS source text in a
// QScintilla editing area, with the menus, tool bar, context menu and status
// bar of the editor, file handling (new, open, save, save as, dropped files,
// the unsaved-changes check and the work-in-progress copy), find and
// replace, the appearance commands and the commands that start the runtimes.
//
// The text lives in the control as UTF-8 with LF line ends; the file is
// Shift-JIS or UTF-8 with CR LF, written back in the encoding it was read in
// (editor/EditorText). File names are operating-system
// (UTF-8) paths.
#pragma once

#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>

#include "editor/EditorFolders.h"
#include "editor/EditorText.h"
#include "editor/IniFile.h"
#include "editor/RunCommands.h"
#include "editor/SearchDialogs.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QsciScintilla;

namespace velloc {

class TProcess;
class TVellocLexer;
class TAboutDialog;
class TSetting;
class TComp;

class TEditorM : public QMainWindow {
    Q_OBJECT
  public:
    // Starts the editor over the given folders; arguments are the command
    // line after the program name (the first one is a file to open).
    TEditorM(const EditorFolders& folders, const QStringList& arguments = {});
    ~TEditorM() override;

    QsciScintilla* Editor() const { return editor_; }
    TVellocLexer* Lexer() const { return lexer_; }
    QAction* Action(const char* name) const;
    QLabel* StatusPanel() const { return statusPanel_; }
    TFindDialog* FindDialog() const { return findDialog_; }
    TFindDialog* ReplaceDialog() const { return replaceDialog_; }
    TSetting* SettingDialog() const { return setting_; }
    TComp* CompDialog() const { return comp_; }
    TAboutDialog* AboutDialog() const { return about_; }

    const EditorFolders& Folders() const { return folders_; }
    IniFile& Settings() { return settings_; }
    const QString& FileName() const { return fileName_; }
    // What the file was read in and is written back in: UTF-8 (with its
    // byte-order mark, if it had one) or Shift-JIS; New makes it Shift-JIS.
    FileEncoding Encoding() const { return encoding_; }
    bool Modified() const;
    // The whole text as UTF-8 with LF line ends, and its replacement.
    std::string Text() const;
    void SetText(const std::string& utf8);

    // The runtime folders (ending with "/"); the settings dialog sets both.
    const std::string& WindowedFolder() const { return windowedFolder_; }
    const std::string& ConsoleFolder() const { return consoleFolder_; }
    void SetRuntimeFolders(const std::string& windowed, const std::string& console);
    bool Optimize() const;
    // The process started by Compile and run or Run, or null.
    TProcess* HeldProcess() const { return held_.get(); }

    // Writes the text to a file as lines each followed by CR LF, in the
    // encoding of the file that was read; false (after an error box) when it
    // cannot be written.
    bool WriteTextTo(const QString& path);
    // The program exists in the folder; otherwise the missing-runtime box
    // (whose Yes opens the settings dialog) and false.
    bool RuntimePresent(const std::string& folder, const char* program);

    // The manual's first page, or the README when the manual is not built.
    QString ManualPath() const;

    // The commands, under the window's own handler names.
    void New1Click();
    void Open1Click();
    bool Save1Click();
    bool SaveAs1Click();
    void X1Click();
    void ToolButton8Click(); // compile and run
    void C1Click();          // compile
    void R3Click();          // run
    void ToolButton9Click(); // stop
    void T2Click();          // force termination
    void CGI1Click();        // CGI compile
    void M1Click();          // make executable
    void E2Click();          // settings
    void About1Click();
    void M2Click();  // manual
    void A1Click();  // auto indent
    void N10Click(); // gutter
    void F1Click();  // font
    void B1Click();  // editor background
    void L1Click();  // gutter background
    void D1Click();  // default appearance
    void Find2Click();
    void FindNext1Click();
    void Replace1Click();

    // Loads a file as the current file (title set, modified flag cleared).
    bool LoadFile(const QString& path);
    // The files of a drop: the first is opened after the unsaved-changes check.
    void DropFiles(const QStringList& paths);

    // The appearance.
    QFont EditorFont() const { return font_; }
    QColor FontColor() const { return fontColor_; }
    QColor EditorColor() const { return editorColor_; }
    QColor GutterColor() const { return gutterColor_; }
    bool GutterVisible() const;
    void SetEditorFont(const QFont& font, const QColor& colour);
    void SetEditorColor(const QColor& colour);
    void SetGutterColor(const QColor& colour);
    void SetGutterVisible(bool visible);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createMenus();
    void createToolBar();
    void SetTitle();
    void UpdateStatus();
    void EditorChange();
    bool CheckUnsaved();
    void DiscardWorkInProgress();
    bool SaveTo(const QString& path);
    // Find and replace; the number of places found.
    int Search(const SearchOptions& options, bool replace);
    void FindDialog1Find();
    void ReplaceDialog1Replace(bool all);
    void ApplySettings();
    void StoreSettings();
    void startRun(RunCommand command);
    void startDetached(const RunPlan& plan);
    void applyAppearance();

    EditorFolders folders_;
    IniFile settings_;
    QsciScintilla* editor_ = nullptr;
    TVellocLexer* lexer_ = nullptr;
    QLabel* statusPanel_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    TFindDialog* findDialog_ = nullptr;
    TFindDialog* replaceDialog_ = nullptr;
    TAboutDialog* about_ = nullptr;
    TSetting* setting_ = nullptr;
    TComp* comp_ = nullptr;

    QString fileName_;
    FileEncoding encoding_ = FileEncoding::ShiftJis;
    std::string windowedFolder_;
    std::string consoleFolder_;
    std::unique_ptr<TProcess> held_;

    QFont font_;
    QColor fontColor_;
    QColor editorColor_;
    QColor gutterColor_;
    bool gutterVisible_ = true;
    QFont defaultFont_;
    QColor defaultFontColor_;
    QColor defaultEditorColor_;
    QColor defaultGutterColor_;
};

// A font for an editor font name: the desktop's names of Japanese fixed and
// proportional fonts ("FixedSys", "ＭＳ ゴシック", ...) map to the installed
// IPA fonts.
QFont EditorFontFor(const QString& name, int pointSize);
// Colours as the settings keep them: 0x00BBGGRR (red in the low byte).
int ColourValue(const QColor& colour);
QColor ColourFromValue(long long value, const QColor& fallback);

} // namespace velloc
