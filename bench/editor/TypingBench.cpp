// Measures typing at the end of a long program in the editor: the editor's
// window with a program of N lines (default 10 000) made of the examples'
// lines, the caret at its end, then K keystrokes (default 300) each followed
// by a repaint of the editing area, which styles what became visible. Prints
// the time per keystroke (median, 95th percentile, largest) and the time to
// load and first paint the text.
//   velloc_typing_bench [lines] [keys]
// Runs with Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/EditorFolders.h"
#include "editor/EditorMain.h"

using namespace velloc;

namespace {

// A program of about `lines` lines: a class, functions and loops, repeated.
std::string Program(int lines) {
    static const char* const kBlock[] = {
        "// a counter and a loop",
        "class Counter() {",
        "  field count",
        "  constructor create() {",
        "    count = 0",
        "  }",
        "  function step() {",
        "    count = count + 1",
        "  }",
        "}",
        "var c = Counter.create()",
        "for (i = 0; i < 10; i = i + 1) {",
        "  c.step()",
        "  s = \"text \" + i + 'q'",
        "  if (i % 2 == 0) { println(s) } else { print(\"odd\") }",
        "}",
    };
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += kBlock[i % (sizeof kBlock / sizeof kBlock[0])];
        text += '\n';
    }
    return text;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    size_t at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int keys = argc > 2 ? std::atoi(argv[2]) : 300;
    QTemporaryDir folder;
    if (!folder.isValid() || lines <= 0 || keys <= 0) {
        std::fprintf(stderr, "usage: velloc_typing_bench [lines] [keys]\n");
        return 2;
    }
    TEditorM window(EditorFolders::InFolder(folder.path().toStdString() + "/"));
    window.resize(900, 700);
    window.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    window.SetText(Program(lines));
    QsciScintilla* editor = window.Editor();
    const int last = editor->lines() - 1;
    editor->setCursorPosition(last, editor->text(last).length());
    editor->ensureLineVisible(last);
    editor->viewport()->repaint();
    const double load = static_cast<double>(clock.nsecsElapsed()) / 1e6;

    const QString typed = QStringLiteral("x = \"a\" + 12 // note\n");
    std::vector<double> perKey;
    perKey.reserve(static_cast<size_t>(keys));
    for (int i = 0; i < keys; ++i) {
        QChar ch = typed[i % typed.size()];
        clock.restart();
        if (ch == '\n')
            QTest::keyClick(editor, Qt::Key_Return);
        else
            QTest::keyClicks(editor, QString(ch));
        editor->viewport()->repaint();
        perKey.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("lines %d, keys %d\n", editor->lines(), keys);
    std::printf("load and first paint: %.1f ms\n", load);
    std::printf("per key: median %.2f ms, 95th percentile %.2f ms, largest %.2f ms\n",
                Percentile(perKey, 0.5), Percentile(perKey, 0.95),
                *std::max_element(perKey.begin(), perKey.end()));
    window.Editor()->setModified(false);
    return 0;
}
