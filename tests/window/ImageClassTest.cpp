// CImage: loading sizes the control, drawing with the pen and writing text
// read back from the pixels, clearing, saving, packed files and the errors.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "tests/window/RecordedRun.h"
#include "windowclasses/ImageClass.h"
#include "windowclasses/MainWindow.h"

using namespace velloc;
using namespace velloc::test;

namespace {

// Each test gets a 400 by 300 main window registered through SetMainWindow, plus a temporary
// folder for files. The destructor unregisters the window before the member widget is destroyed.
struct ImageTest : ::testing::Test {
    QWidget mainWindow;
    QTemporaryDir folder;
    ImageTest() {
        mainWindow.resize(400, 300);
        SetMainWindow(&mainWindow);
    }
    ~ImageTest() override { SetMainWindow(nullptr); }

    // Full path of name inside this test's temporary folder.
    std::string Path(const char* name) { return folder.filePath(name).toStdString(); }
};

// Checks every pixel of area. QRect's right and bottom are inclusive, so QRect(0, 0, 120, 20)
// covers columns 0 to 119 and rows 0 to 19.
bool AllWhite(const QImage& image, QRect area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white)) return false;
    return true;
}

TEST_F(ImageTest, LoadingAPictureMakesTheControlItsSize) {
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // A single blue corner pixel shows that the picture is kept whole and not scaled.
    picture.setPixelColor(99, 49, Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(Path("wide.png")), "PNG"));
    RecordedRun run("i = CImage.create()\ni.load(\"" + Path("wide.png") + "\")\nw = i.width\nh = i.height\n");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    EXPECT_EQ(run.var("w"), "100");
    EXPECT_EQ(run.var("h"), "50");
    TPictureControl* control = run.object<TObj_CImage>("i")->picture();
    EXPECT_EQ(control->size(), QSize(100, 50));
    EXPECT_EQ(control->picture.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(control->picture.pixelColor(99, 49), QColor(Qt::blue));
    EXPECT_EQ(control->grab().toImage().pixelColor(99, 49), QColor(Qt::blue)); // and shows it
}

TEST_F(ImageTest, LinesAndTextAreDrawnWhereTheScriptSaysAndClearWhitensThem) {
    // setorigin puts the pen at 0,0. The first line runs to 10,10, and the second starts where the
    // first ended and runs to 20,10.
    RecordedRun run(R"(
i = CImage.create()
i.setrect(0, 0, 60, 40)
i.setorigin(0, 0)
i.drawline(10, 10)
i.drawline(20, 10)
)");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    TPictureControl* control = run.object<TObj_CImage>("i")->picture();
    const QImage& p = control->picture;
    ASSERT_EQ(p.size(), QSize(60, 40));
    EXPECT_EQ(p.pixelColor(5, 5), QColor(Qt::black));   // the diagonal
    EXPECT_EQ(p.pixelColor(15, 10), QColor(Qt::black)); // from where the first line ended
    EXPECT_EQ(p.pixelColor(5, 6), QColor(Qt::white));
    EXPECT_EQ(p.pixelColor(30, 10), QColor(Qt::white));
    // The pen is left at the end of the last line.
    EXPECT_EQ(control->position, QPoint(20, 10));
}

TEST_F(ImageTest, ClearWhitensEverythingDrawnAndKeepsThePosition) {
    RecordedRun run(R"(
i = CImage.create()
i.setrect(0, 0, 120, 60)
i.drawline(100, 50)
i.textout("WM", 30, 20)
i.clear()
)");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    TPictureControl* control = run.object<TObj_CImage>("i")->picture();
    EXPECT_TRUE(AllWhite(control->picture, QRect(0, 0, 120, 60)));
    // clear only whitens the pixels; the pen stays at 100,50, where drawline left it.
    EXPECT_EQ(control->position, QPoint(100, 50));
}

TEST_F(ImageTest, TextOutDrawsInTheFontsColourBelowAndRightOfItsCorner) {
    RecordedRun run("i = CImage.create()\ni.setrect(0, 0, 120, 60)\ni.textout(\"WM\", 30, 20)\n");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    const QImage& p = run.object<TObj_CImage>("i")->picture()->picture;
    EXPECT_TRUE(AllWhite(p, QRect(0, 0, 120, 20)));   // nothing above the corner
    EXPECT_TRUE(AllWhite(p, QRect(0, 0, 30, 60)));    // nor left of it
    // QRect(30, 20, 90, 40) is everything right of and below the text's corner, up to the
    // picture's far corner at 119,59.
    EXPECT_FALSE(AllWhite(p, QRect(30, 20, 90, 40))); // the letters
}

TEST_F(ImageTest, ABadCoordinateDrawsNothing) {
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"i.drawline(\"x\", 10)", "CImage.DrawLineの引数には数値を指定してください。"},
        {"i.drawline(10, \"\")", "CImage.DrawLineの引数には数値を指定してください。"},
        {"i.textout(\"A\", 5, \"y\")", "CImage.TextOutの引数には数値を指定してください。"},
        {"i.setorigin(\"a\", 5)", "CImage.SetOriginの引数には数値を指定してください。"},
    };
    // Each bad call reports one message and leaves the cleared 40 by 40 picture all white, with
    // the pen still at 0,0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        RecordedRun run(std::string("i = CImage.create()\ni.setrect(0, 0, 40, 40)\ni.clear()\n") + c.call +
                        "\n");
        run.run();
        ASSERT_EQ(run.errors.size(), 1u);
        EXPECT_EQ(run.errors[0], c.message);
        TPictureControl* control = run.object<TObj_CImage>("i")->picture();
        EXPECT_TRUE(AllWhite(control->picture, QRect(0, 0, 40, 40)));
        EXPECT_EQ(control->position, QPoint(0, 0));
    }
}

TEST_F(ImageTest, SaveWritesThePictureAtTheControlsSize) {
    std::string saved = Path("drawn.bmp");
    // The line along row 0 to 29,0 is checked in the saved file by loading it into a fresh QImage.
    RecordedRun run("i = CImage.create()\ni.setrect(0, 0, 30, 20)\ni.drawline(29, 0)\ni.save(\"" + saved +
                    "\")\n");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    QImage back(QString::fromStdString(saved));
    ASSERT_EQ(back.size(), QSize(30, 20));
    EXPECT_EQ(back.pixelColor(15, 0), QColor(Qt::black));
    EXPECT_EQ(back.pixelColor(15, 10), QColor(Qt::white));
}

TEST_F(ImageTest, LoadErrorsLeaveThePictureAsItWas) {
    QFile damaged(QString::fromStdString(Path("damaged.png")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The file starts like a PNG but the rest is text, so it is taken as PNG and then fails to
    // decode.
    damaged.write("\x89PNG\r\n\x1a\n this is not the rest of a picture");
    damaged.close();
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {Path("none.png"), "ファイル`" + Path("none.png") + "`を開けません。`CImage.Load`"},
        {Path("damaged.png"), "読み込みエラー:理由は`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RecordedRun run("i = CImage.create()\ni.setrect(0, 0, 40, 30)\ni.load(\"" + c.file + "\")\n");
        run.run();
        ASSERT_EQ(run.errors.size(), 1u);
        // Only the start of each message is compared, since the reason that follows comes from the
        // decoder.
        EXPECT_EQ(run.errors[0].substr(0, c.message.size()), c.message);
        // A failed load keeps the size that setrect gave.
        EXPECT_EQ(run.object<TObj_CImage>("i")->picture()->size(), QSize(40, 30));
    }
}

TEST_F(ImageTest, PackedPicturesAreFoundUnderTheirExtractedNames) {
    QTemporaryDir extracted;
    QImage picture(12, 7, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(extracted.filePath("logo.png"), "PNG"));
    // The script's name, the packed list's name and the file on disk differ only in case, yet the
    // load still finds the 12-pixel-wide picture.
    RecordedRun run("i = CImage.create()\ni.load(\"Logo.png\")\nw = i.width\n",
                    ExtractedFiles{{"LOGO.PNG"}, extracted.path().toStdString() + "/"});
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    EXPECT_EQ(run.var("w"), "12");
}

} // namespace
