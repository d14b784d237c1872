// CImageList: automatic size, slicing of wide pictures, a size change
// emptying the list, deleting and clearing, the loader's errors, and packed
// files found under their extracted names.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "tests/window/RecordedRun.h"
#include "windowclasses/ImageListClass.h"
#include "windowclasses/MainWindow.h"

using namespace velloc;
using namespace velloc::test;

namespace {

// Each test gets a plain widget as the main window and a temporary folder for its pictures. The
// constructor registers the widget before any script runs, and the destructor resets the main
// window to null so no later test sees a destroyed widget.
struct ImageListTest : ::testing::Test {
    QWidget mainWindow;
    QTemporaryDir folder;
    ImageListTest() { SetMainWindow(&mainWindow); }
    ~ImageListTest() override { SetMainWindow(nullptr); }

    // A PNG picture of w x h in vertical stripes of 16 pixels: red, green,
    // blue, red ... Gives its path.
    std::string Picture(const char* name, int w, int h) {
        // The stripe of column x is (x / 16) % 3. For a width of 64, columns 0–15 are red, 16–31
        // green, 32–47 blue and 48–63 red again, so every 16-pixel slice is one solid colour.
        QImage image(w, h, QImage::Format_RGB32);
        const QColor stripes[] = {Qt::red, Qt::green, Qt::blue};
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) image.setPixelColor(x, y, stripes[(x / 16) % 3]);
        QString path = folder.filePath(name);
        // A failed save is reported but the path is still returned, so the script then fails on
        // the missing file.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path.toStdString();
    }
};

// One script setup, the (width, height) of each picture added in order, and the list's width,
// height and count expected afterwards.
struct SizeCase {
    const char* settings; // script lines before the pictures are added
    std::vector<std::pair<int, int>> pictures;
    int width, height, count;
};

// The list starts at 16 x 16. With autosize off, a 40-wide picture gives 2 slices, so the 8
// leftover columns make none. With autosize on, each side grows separately to the largest seen:
// after 32 x 32 and 64 x 16 the list is 64 x 32. Growing empties the list, so only the last
// picture stays (count 1). A 16 x 16 picture after 32 x 32 grows nothing, so both stay (count 2).
TEST_F(ImageListTest, PicturesAreSlicedOrGrowTheListAsAutomaticSizeSays) {
    const SizeCase cases[] = {
        // Off: a picture three slices wide is three images of the list's size.
        {"l.autosize = 0", {{48, 16}}, 16, 16, 3},
        {"l.autosize = 0", {{40, 16}}, 16, 16, 2},
        {"l.autosize = 0", {{8, 8}}, 16, 16, 1},
        {"l.autosize = 0\nl.width = 24\nl.height = 10", {{48, 30}}, 24, 10, 2},
        // On: the list grows to the picture first, emptying it.
        {"", {{48, 16}}, 48, 16, 1},
        {"", {{32, 32}, {48, 48}}, 48, 48, 1},
        {"", {{32, 32}, {16, 16}}, 32, 32, 2},
        {"", {{32, 32}, {64, 16}}, 64, 32, 1},
    };
    // Each case gets its own run and list. Pictures are numbered from 0 in the shared folder, so a
    // later case overwrites an earlier case's files of the same name.
    for (const SizeCase& c : cases) {
        // An empty setup leaves a blank line, and with it automatic size at its default of on.
        std::string source = "l = CImageList.create()\n" + std::string(c.settings) + "\n";
        int n = 0;
        for (auto [w, h] : c.pictures) {
            std::string name = std::to_string(n++);
            name += ".png";
            // The picture's path goes into the script as a string literal for addimage.
            source += "l.addimage(\"" + Picture(name.c_str(), w, h) + "\")\n";
        }
        source += "w = l.width\nh = l.height\nn = l.count\n";
        // Attaches the whole script to any failure in this pass of the loop.
        SCOPED_TRACE(source);
        RecordedRun run(source);
        run.run();
        // The streamed front() is evaluated only when the assertion fails, that is when errors is
        // not empty.
        ASSERT_TRUE(run.errors.empty()) << run.errors.front();
        EXPECT_EQ(run.var("w"), std::to_string(c.width));
        EXPECT_EQ(run.var("h"), std::to_string(c.height));
        EXPECT_EQ(run.var("n"), std::to_string(c.count));
    }
}

// A 48 x 16 picture with autosize off gives three 16 x 16 slices. Checking opposite corners of
// each slice against red, green and blue shows the slices are cut left to right, in order, each
// from its own stripe. Here autosize is set to false, where other tests use 0.
TEST_F(ImageListTest, EachSliceHoldsItsOwnPartOfThePicture) {
    std::string wide = Picture("wide.png", 48, 16);
    RecordedRun run("l = CImageList.create()\nl.autosize = false\nl.addimage(\"" + wide + "\")\n");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    // Reads the native list of the object held by the script variable l.
    const auto& images = run.object<TObj_CImageList>("l")->list->images();
    ASSERT_EQ(images.size(), 3u);
    const QColor expected[] = {Qt::red, Qt::green, Qt::blue};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(images[i].size(), QSize(16, 16));
        EXPECT_EQ(images[i].pixelColor(0, 0), expected[i]) << i;
        EXPECT_EQ(images[i].pixelColor(15, 15), expected[i]) << i;
    }
}

// The 64-wide picture gives 4 slices. delete(7) and delete(-1) are out of range: they remove
// nothing and raise no error, so the count goes from 4 through delete(1) to 3. Setting the width
// to its current 16 keeps the images, and setting the height to 20 empties the list. After the
// second addimage and clear, the count is 0 and the height is still 20.
TEST_F(ImageListTest, SizeChangesEmptyTheListAndDeleteTakesOneImage) {
    std::string wide = Picture("wide.png", 64, 16);
    RecordedRun run(R"(
l = CImageList.create()
l.autosize = 0
l.addimage(")" + wide +
                    R"(")
four = l.count
l.delete(1)
l.delete(7)
l.delete(-1)
three = l.count
l.width = 16
same = l.count
l.height = 20
changed = l.count
l.addimage(")" + wide +
                    R"(")
l.clear()
cleared = l.count
auto = l.autosize
)");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    EXPECT_EQ(run.var("four"), "4");
    EXPECT_EQ(run.var("three"), "3");
    EXPECT_EQ(run.var("same"), "3"); // the width did not change
    EXPECT_EQ(run.var("changed"), "0");
    EXPECT_EQ(run.var("cleared"), "0");
    EXPECT_EQ(run.var("auto"), "0");
    EXPECT_EQ(run.object<TObj_CImageList>("l")->list->height(), 20);
}

// Each case runs in a fresh list that must get exactly one error. The count must stay as expected
// and the size at 16 x 16, so a bad value or file never changes the size.
TEST_F(ImageListTest, ErrorsLeaveTheListAsItWas) {
    std::string good = Picture("good.png", 16, 16);
    std::string missing = folder.filePath("missing.png").toStdString();
    std::string notes = folder.filePath("notes.txt").toStdString();
    QFile text(QString::fromStdString(notes));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The text file exists and is readable, so the error expected from it is about its extension,
    // not a failed read.
    text.write("not a picture at all");
    text.close();
    struct Case {
        std::string lines;
        std::string message;
        const char* count;
    };
    const Case cases[] = {
        {"l.width = \"wide\"", "CImageList.Widthの引数には数値を指定してください。", "0"},
        {"l.height = \"\"", "CImageList.Heightの引数には数値を指定してください。", "0"},
        {"l.delete(\"x\")", "CImageList.Deleteの引数には数値を指定してください。", "0"},
        // A file that does not load is reported; the next one is still added.
        {"l.addimage(\"" + missing + "\\r\\n" + good + "\")",
         "読み込みエラー:理由は`ファイルを読み込めません`", "1"},
        {"l.addimage(\"" + notes + "\")", "対応していない拡張子のイメージ`" + notes + "`", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // The script reads count, width and height after the failing line, but the checks read
        // them from the native list.
        RecordedRun run("l = CImageList.create()\n" + c.lines + "\nn = l.count\nw = l.width\nh = l.height\n");
        run.run();
        ASSERT_EQ(run.errors.size(), 1u);
        EXPECT_EQ(run.errors[0], c.message);
        TImageList* list = run.object<TObj_CImageList>("l")->list;
        EXPECT_EQ(std::to_string(list->count()), c.count);
        EXPECT_EQ(list->width(), 16);
        EXPECT_EQ(list->height(), 16);
    }
}

TEST_F(ImageListTest, CountIsReadOnly) {
    RecordedRun run("l = CImageList.create()\nl.count = 3\nafter = 1\n");
    run.run();
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_EQ(run.errors[0], "SystemError: 読み込み専用プロパティに書き込むことは出来ません。`%obj%.count`");
    EXPECT_EQ(run.var("after"), "<none>");
}

// The packed name is "Tool.PNG", the extracted file is "tool.png" and the script asks for
// "TOOL.png". None of the three names match in case, yet the picture loads. The blue pixel shows
// it is the extracted file that was read.
TEST_F(ImageListTest, PackedFilesAreFoundUnderTheirExtractedNames) {
    QTemporaryDir extracted;
    ASSERT_TRUE(extracted.isValid());
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // Extraction writes a packed file under its lower-case name.
    ASSERT_TRUE(picture.save(extracted.filePath("tool.png"), "PNG"));
    // The extraction folder is given with a trailing slash.
    ExtractedFiles files{{"Tool.PNG"}, extracted.path().toStdString() + "/"};
    RecordedRun run("l = CImageList.create()\nl.addimage(\"TOOL.png\")\nn = l.count\n", files);
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    EXPECT_EQ(run.var("n"), "1");
    EXPECT_EQ(run.object<TObj_CImageList>("l")->list->images()[0].pixelColor(3, 3), QColor(Qt::blue));
}

} // namespace
