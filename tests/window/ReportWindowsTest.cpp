// The report windows: the Results window's lines, the compile error window's
// summary and lines, and both pages of the exception window with the failing
// line selected and the registers as text.
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "compiler/Diagnostics.h"
#include "runtime-window/CompileErrorWin.h"
#include "runtime-window/ResultMain.h"
#include "runtime-window/ZelErrorWin.h"
#include "tests/window/WindowTestSupport.h"

using namespace velloc;
using namespace velloc::test;

namespace {

// Makes a QString from a UTF-8 literal, for comparing against the Japanese texts the windows show.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Messages arrive in CP932. The memo shows a header, the error count and each message converted to
// UTF-8 on its own line. With no errors the count is 0 and no lines follow.
TEST(ReportWindows, ResultsWindowListsTheOptimizerErrors) {
    struct Case {
        std::vector<std::string> errors;
        QString memo;
    };
    const std::vector<Case> cases = {
        {{}, U("コンパイル終了!\n\n最適化結果:エラー 0個")},
        {{Utf8ToCp932("[エラー]: 3 飛び先がありません。"), "[x]: 9 y"},
         U("コンパイル終了!\n\n最適化結果:エラー 2個\n[エラー]: 3 飛び先がありません。\n[x]: 9 y")},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, with a fixed title, button caption and size of 409 x 271.
        TMResult window;
        window.setReport(c.errors);
        EXPECT_EQ(window.windowTitle(), "Results");
        EXPECT_EQ(window.Memo1->toPlainText(), c.memo);
        EXPECT_EQ(window.Button1->text(), U("閉じる"));
        EXPECT_EQ(window.size(), QSize(409, 271));
    }
}

// The handler is armed before ShowResults because the window is modal. seen shows it was opened,
// and clicking Button1 ends its loop.
TEST(ReportWindows, ResultsWindowIsModalAndClosesByItsButton) {
    bool seen = false;
    WhenModal([&](QWidget* w) {
        auto* window = dynamic_cast<TMResult*>(w);
        ASSERT_NE(window, nullptr);
        seen = true;
        window->Button1->click();
    });
    ShowResults(nullptr, {});
    EXPECT_TRUE(seen);
}

// The source has two broken lines, 1 and 3. A first compile records the error list for the
// expectations. A second compile shows the window through its sink, and the window's count and
// lines must match the recording.
TEST(ReportWindows, CompileErrorWindowShowsTheSummaryAndEveryLine) {
    const std::string source = "x = )\ny = 2\nz = )\n";
    TErrorList recorded;
    {
        std::vector<std::string> code;
        TSyntax syntax(VellocProfile());
        syntax.SetDiagnosticsSink([&](const TErrorList& errors) { recorded = errors; });
        syntax.Compile(code, Utf8ToCp932(source));
        EXPECT_TRUE(code.empty());
    }
    // At least two errors, one for each broken line.
    ASSERT_GE(recorded.Count(), 2);

    QString summary, lines, title;
    WhenModal([&](QWidget* w) {
        auto* window = dynamic_cast<TCompileErrorWin*>(w);
        ASSERT_NE(window, nullptr);
        title = window->windowTitle();
        summary = window->summary->text();
        lines = window->lines->toPlainText();
        EXPECT_TRUE(window->lines->isReadOnly());
        window->closeButton->click();
    });
    std::vector<std::string> code;
    TSyntax syntax(VellocProfile());
    syntax.SetDiagnosticsSink([](const TErrorList& errors) { ShowCompileErrors(nullptr, errors); });
    syntax.Compile(code, Utf8ToCp932(source));

    EXPECT_EQ(title, U("コンパイルエラー"));
    EXPECT_EQ(summary,
              U("エラー: ") + QString::number(recorded.Count()) + U(" 個のエラーが見つかりました。"));
    QStringList expected;
    for (const std::string& line : recorded.Lines()) expected << QString::fromStdString(Cp932ToUtf8(line));
    EXPECT_EQ(lines, expected.join('\n'));
    EXPECT_TRUE(lines.startsWith(U("[エラー]: 1 "))) << lines.toStdString();
}

// The window opens on page 0 with the message visible and the source list hidden. Switching to
// page 1 shows the source list and registers and hides the message. Values are captured inside the
// modal loop and checked after run() returns.
TEST(ReportWindows, ExceptionWindowShowsBothPages) {
    WindowedRun run("a = 5\nb = a / 0\nc = 1\n");
    struct Seen {
        QString title, message, lineLabel, selected, registers;
        int tabs = 0, row = -1, current = -1, stackItems = -1;
        bool messageFirst = false, sourceHiddenFirst = false, sourceShownAfter = false,
             messageHiddenAfter = false;
    } seen;
    WhenModal([&](QWidget* w) {
        auto* window = dynamic_cast<TZel_ErrorWin*>(w);
        ASSERT_NE(window, nullptr);
        seen.title = window->windowTitle();
        seen.tabs = window->tabs->count();
        seen.current = window->tabs->currentIndex();
        seen.message = window->messageMemo->toPlainText();
        seen.messageFirst = window->messageMemo->isVisible();
        seen.sourceHiddenFirst = !window->sourceList->isVisible();
        window->tabs->setCurrentIndex(1);
        seen.sourceShownAfter = window->sourceList->isVisible() && window->registerMemo->isVisible();
        seen.messageHiddenAfter = !window->messageMemo->isVisible();
        seen.lineLabel = window->lineLabel->text();
        seen.row = window->sourceList->currentRow();
        if (window->sourceList->currentItem()) seen.selected = window->sourceList->currentItem()->text();
        seen.registers = window->registerMemo->toPlainText();
        seen.stackItems = window->stackList->count();
        window->closeButton->click();
    });
    run.run();

    EXPECT_EQ(seen.title, U("実行時例外"));
    EXPECT_EQ(seen.tabs, 2);
    EXPECT_EQ(seen.current, 0);
    EXPECT_TRUE(seen.messageFirst);
    EXPECT_TRUE(seen.sourceHiddenFirst);
    EXPECT_TRUE(seen.sourceShownAfter);
    EXPECT_TRUE(seen.messageHiddenAfter);
    EXPECT_TRUE(seen.message.contains(U("0による除算"))) << seen.message.toStdString();
    // The failing line is the division's, selected by its index in the list
    // as handed over (header included).
    const auto& source = run.interpreter().system().sourceLines;
    ASSERT_GE(seen.row, 0);
    ASSERT_LT(seen.row, static_cast<int>(source.size()));
    EXPECT_EQ(seen.selected.toStdString(), Cp932ToUtf8(source[seen.row]));
    EXPECT_TRUE(seen.selected.startsWith("exp:") && seen.selected.contains("/"))
        << seen.selected.toStdString();
    // The label reports the same row number used to select the line.
    EXPECT_EQ(seen.lineLabel, QString::number(seen.row) + U(" 行目で例外発生"));
    // Nothing was pushed, so every section is empty and both counters are 0. Lines here end in LF.
    EXPECT_EQ(seen.registers, "obj\n\nmct\t0\ncnt\t0\nlst\n\nary\n");
    // The run ended at the error: the line after it did not run.
    EXPECT_EQ(run.var("c"), "<none>");
}

// Values are pushed into the interpreter's frame by hand. The expected dump lists the objects, the
// loop limit and counter, the loop list's lines and the subscripts in push order, with CR LF line
// ends. line repeats the 4 passed in.
TEST(ReportWindows, RegisterDumpIsTheExactText) {
    RuntimeErrorReport report;
    WindowedRun run("x = 1\n");
    TZelBase& f = run.interpreter().frame();
    f.objects.push(Value("7"));
    f.subscripts.push(Value("2"));
    f.subscripts.push(Value("k"));
    f.loopLimit = Value("10");
    f.loopCounter = Value("3");
    f.loopList = Value("a\r\nb");
    report = MakeErrorReport(run.interpreter(), 4, "m");
    EXPECT_EQ(report.registers, "obj\r\n7\r\n\r\nmct\t10\r\ncnt\t3\r\nlst\r\na\r\nb\r\nary\r\n2\r\nk\r\n");
    EXPECT_EQ(report.line, 4);
}

} // namespace
