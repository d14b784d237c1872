// CFont driven by scripts: colour texts and their read-backs, the four
// style flags, size and face, a font copied into a control on assignment,
// a control's font shared through the wrapper its "font" gives, and wrong
// objects for a "font" property.
#include <QTest>

#include "tests/window/WindowClassTestSupport.h"

using namespace velloc;
using namespace velloc::test;

namespace {

using FontClass = WindowClassTest;

TEST_F(FontClass, ColoursReadBackByNameOrInHexadecimal) {
    struct Case {
        const char* written;
        const char* read;
    };
    // A fresh font reads clWindowText. A value is read back as a colour name when it matches one,
    // otherwise as "$" and eight hex digits, e.g. "$ABCDEF" gives "$00ABCDEF". A text naming a
    // colour, such as "clRed", and the empty text both read back as clBlack.
    const Case cases[] = {
        {"\"#FF0000\"", "clRed"},
        {"255", "clRed"},
        {"1", "$00000001"},
        {"\"clRed\"", "clBlack"},
        {"\"\"", "clBlack"},
        {"\"$00FF00\"", "clLime"},
        {"\"#00ff00\"", "clLime"},
        {"\"#0000FF\"", "clBlue"},
        {"\"#zz8000\"", "clGreen"},
        {"\"#12\"", "$00000012"},
        {"\"$80000005\"", "clWindow"},
        {"\"$1FFFFFFF\"", "clNone"},
        {"12632256", "clSilver"},
        {"\"$ABCDEF\"", "$00ABCDEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        WindowedRun run(std::string("f = CFont.create()\nbefore = f.color\nf.color = ") + c.written +
                        "\nr = f.color\n");
        run.run();
        EXPECT_EQ(run.var("before"), "clWindowText");
        EXPECT_EQ(run.var("r"), c.read);
    }
}

TEST_F(FontClass, StyleFlagsAreIndependent) {
    // Flags follow the truth of the value: 1 and "yes" set a flag, while 0 and "" clear it. Each
    // write leaves the other three flags as they were.
    WindowedRun run("f = CFont.create()\nf.bold = 1\nf.italic = 1\nr1 = f.bold + \",\" + f.italic + \",\" + "
                    "f.underline + \",\" + f.strike\n"
                    "f.strike = \"yes\"\nf.bold = 0\nr2 = f.bold + \",\" + f.italic + \",\" + f.underline + "
                    "\",\" + f.strike\n"
                    "f.underline = 1\nf.italic = \"\"\nr3 = f.bold + \",\" + f.italic + \",\" + f.underline "
                    "+ \",\" + f.strike\n");
    run.run();
    EXPECT_EQ(run.var("r1"), "1,1,0,0");
    EXPECT_EQ(run.var("r2"), "0,1,0,1");
    EXPECT_EQ(run.var("r3"), "0,0,1,1");
}

TEST_F(FontClass, SizeAndFamily) {
    WindowedRun run(
        "f = CFont.create()\nf.size = 20\ns = f.size\nf.family = \"ＭＳ Ｐゴシック\"\nfam = f.family\n"
        "f.size = \"big\"\nafter = 1\n");
    const auto messages = RunCatchingErrors(run);
    EXPECT_EQ(run.var("s"), "20");
    EXPECT_EQ(run.var("fam"), "ＭＳ Ｐゴシック");
    // Only the non-numeric size raises an error. Because after stays unset, that error ends the
    // run.
    EXPECT_EQ(messages, std::vector<std::string>{"CFont.Sizeの引数には数値を指定してください。"});
    EXPECT_EQ(run.var("after"), "<none>");
}

TEST_F(FontClass, AssignmentCopiesTheFontIntoEachControl) {
    // After assignment f is changed to size 8 and not bold. Both buttons keep 30 points, bold and
    // red, which shows each control took its own copy.
    WindowedRun run("f = CFont.create()\nf.size = 30\nf.bold = 1\nf.color = \"#FF0000\"\n"
                    "a = CButton.create()\nb = CButton.create()\na.font = f\nb.font = f\n"
                    "f.size = 8\nf.bold = 0\nha = a.handle\nhb = b.handle\n"
                    "copy = a.font\nbsize = b.font.size\nsame = getobject(copy)\n");
    run.run();
    for (const char* h : {"ha", "hb"}) {
        QWidget* button = control(run, h);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->font().pointSize(), 30);
        EXPECT_TRUE(button->font().bold());
        EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    }
    EXPECT_EQ(run.var("bsize"), "30");
    EXPECT_EQ(run.var("same"), ""); // a getter's wrapper is no ordinary object
}

TEST_F(FontClass, AControlsFontIsSharedThroughItsWrapper) {
    // b.font returns a wrapper bound to the button's font, so setting w.italic and w.color changes
    // the button itself. Assigning w to the memo copies those values into the memo.
    WindowedRun run("b = CButton.create()\nh = b.handle\nb.font.size = 20\nw = b.font\nw.italic = 1\n"
                    "w.color = 255\nm = CMemo.create()\nm.font = w\nhm = m.handle\nc = m.font.color\n"
                    "count0 = 0\n");
    run.run();
    QWidget* button = control(run, "h");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->font().pointSize(), 20);
    EXPECT_TRUE(button->font().italic());
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    QWidget* memo = control(run, "hm");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->font().pointSize(), 20);
    EXPECT_EQ(run.var("c"), "clRed");
}

TEST_F(FontClass, AGetterUsedAsAStatementLeavesNothingBehind) {
    WindowedRun run("b = CButton.create()\n");
    run.run();
    // The baseline is the instance count after a program that creates one button.
    size_t before = run.interpreter().system().instances.size();
    WindowedRun statement("b = CButton.create()\nb.font\nf = CForm.create()\nf.font\n");
    statement.run();
    // Two objects and the main-form object, no font wrapper.
    EXPECT_EQ(statement.interpreter().system().instances.size(), before + 1);
}

TEST_F(FontClass, AFontPropertyTakesOnlyAFont) {
    struct Case {
        const char* owner;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {"CButton", "CObject.create()", "`CButton.Font`にはCFontを指定してください。"},
        {"CButton", "\"abc\"", "CButton.Fontの引数には数値を指定してください。"},
        {"CMemo", "12345", "`CMemo.Font`にはCFontを指定してください。"},
        {"CForm", "CDate.create()", "`CForm.Font`にはCFontを指定してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.owner) + " " + c.value);
        // o.font.size = 17 runs first, so the getter works on each owner before the bad assignment
        // raises its error.
        WindowedRun run(std::string("o = ") + c.owner + ".create()\no.font.size = 17\no.font = " + c.value +
                        "\nafter = 1\n");
        EXPECT_EQ(RunCatchingErrors(run), std::vector<std::string>{c.message});
        EXPECT_EQ(run.var("after"), "<none>");
    }
}

TEST_F(FontClass, AScriptClassDerivedFromCFontPassesAsAFont) {
    // A script class derived from CFont with no members of its own is accepted wherever a CFont
    // is, and its size reaches the button.
    WindowedRun run("class Big(CFont) {\n}\ng = Big.create()\ng.size = 25\nb = CButton.create()\nb.font = g\n"
                    "h = b.handle\n");
    run.run();
    QWidget* button = control(run, "h");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->font().pointSize(), 25);
}

} // namespace
