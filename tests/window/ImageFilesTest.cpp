// The picture loader and saver: the type decided by content before the
// extension, every format read and written, damaged and short files reported
// (never a crash), GIF colour tables, and extensions in any case.
#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "platform/Encoding.h"
#include "windowclasses/ImageFiles.h"

using namespace velloc;

namespace {

// A 100 x 50 picture: red left half, blue right half, a green pixel at 3, 4.
QImage samplePicture() {
    // Columns 0 to 49 are red and 50 to 99 blue, so colour checks at columns 10 and 90 hold even
    // after lossy JPEG coding.
    QImage image(100, 50, QImage::Format_RGB32);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) image.setPixel(x, y, x < 50 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    image.setPixel(3, 4, qRgb(0, 255, 0));
    return image;
}

// Encodes image in format into memory. A failed write is reported through EXPECT without stopping
// the caller, which then gets whatever bytes were written.
std::string encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes.toStdString();
}

// A JPEG without its JFIF segment, as cameras write them (Exif instead).
std::string jpegWithoutJfif() {
    std::string jpeg = encoded(samplePicture(), "jpeg");
    EXPECT_EQ(jpeg.substr(6, 4), "JFIF");
    // Bytes 4 and 5 hold the big-endian length of the segment after the start marker, and that
    // length counts the two length bytes themselves.
    size_t length = static_cast<unsigned char>(jpeg[4]) * 256u + static_cast<unsigned char>(jpeg[5]);
    // Erasing from offset 2 removes the segment's two marker bytes and its length bytes, so a
    // length of 16 removes 18 bytes and the next segment moves up to offset 2.
    jpeg.erase(2, 2 + length);
    EXPECT_NE(jpeg.substr(6, 4), "JFIF");
    return jpeg;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Qt writes no GIF; the saver does.
std::string gifBytes() {
    QTemporaryDir dir;
    std::string file = dir.filePath("p.gif").toStdString(), message;
    EXPECT_TRUE(SaveImageFile(samplePicture(), file, "p.gif", message));
    return readAll(file);
}

class ImageFiles : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::string path(const std::string& name) {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    // The ofstream is a temporary, so it is flushed and closed at the end of the statement, before
    // the path is returned.
    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
};

TEST_F(ImageFiles, SniffingComesBeforeTheExtension) {
    using namespace std::string_literals;
    // In xPNGxxJFIF, PNG sits at offset 1 and JFIF at offset 6, the same places they hold in the
    // real heads listed here, and Jpeg wins. An Exif head is not sniffed as JPEG at all.
    struct Case {
        std::string head;
        ImageFormat format;
    } cases[] = {
        {"BM\x01\x02\x03\x04\x05\x06\x07\x08"s, ImageFormat::Bitmap},
        {"\0\0\x01\0\x01\0\x10\x10\0\0"s, ImageFormat::Icon},
        {"\0\0\x02\0\x01\0\x10\x10\0\0"s, ImageFormat::None}, // a cursor
        {"\xff\xd8\xff\xe0\x00\x10"s + "JFIF", ImageFormat::Jpeg},
        {"GIF89a\x01\0\x01\0"s, ImageFormat::Gif},
        {"\x89PNG\r\n\x1a\n\0\0"s, ImageFormat::Png},
        {"\xff\xd8\xff\xe1\x00\x10"s + "Exif", ImageFormat::None},
        {"hello, world"s, ImageFormat::None},
        {"BM"s, ImageFormat::None},               // fewer than ten bytes tell nothing
        {"BMxxJFIFGIFPNG"s, ImageFormat::Bitmap}, // the first rule that matches decides
        {"xPNGxxJFIF"s, ImageFormat::Jpeg},
        {encoded(samplePicture(), "png"), ImageFormat::Png},
        {encoded(samplePicture(), "jpeg"), ImageFormat::Jpeg},
        {encoded(samplePicture(), "bmp"), ImageFormat::Bitmap},
    };
    // The first ten bytes are printed on failure to identify the case.
    for (const Case& c : cases) EXPECT_EQ(SniffImageFormat(c.head), c.format) << c.head.substr(0, 10);

    struct Named {
        const char* name;
        ImageFormat format;
    } names[] = {
        {"a.bmp", ImageFormat::Bitmap},   {"a.BMP", ImageFormat::Bitmap},   {"a.ico", ImageFormat::Icon},
        {"a.jpg", ImageFormat::Jpeg},     {"a.JPeg", ImageFormat::Jpeg},    {"a.jpe", ImageFormat::Jpeg},
        {"a.jfif", ImageFormat::Jpeg},    {"a.gif", ImageFormat::Gif},      {"a.Png", ImageFormat::Png},
        {"a.bin", ImageFormat::None},     {"png", ImageFormat::None},       {"dir.png/a", ImageFormat::None},
        {"dir\\x.gif", ImageFormat::Gif}, {"a.png.txt", ImageFormat::None},
    };
    // The text after the last dot must name a picture type, in any case. In dir.png/a that text is
    // png/a, so it yields None, and in a.png.txt it is txt.
    for (const Named& n : names) EXPECT_EQ(ImageFormatOfName(n.name), n.format) << n.name;
}

// Each file goes through LoadImageFile with its own name, so both the sniffed content and the
// extension are in play.
TEST_F(ImageFiles, LoadsEveryFormatByContentOrByExtension) {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 128, 0, 255));
    struct Case {
        std::string name;
        std::string bytes;
        int width, height;
    } cases[] = {
        {"picture.bmp", encoded(samplePicture(), "bmp"), 100, 50},
        {"picture.png", encoded(samplePicture(), "png"), 100, 50},
        {"picture.jpg", encoded(samplePicture(), "png"), 100, 50},   // a PNG named .jpg: the content decides
        {"picture.jpeg", encoded(samplePicture(), "jpeg"), 100, 50}, // JFIF
        {"gif-named.png", gifBytes(), 100, 50},                      // a GIF named .png
        {"icon.ico", encoded(icon, "ico"), 16, 16},
        {"exif.jpg", jpegWithoutJfif(), 100, 50}, // no JFIF mark: the extension decides
        {"exif.JPG", jpegWithoutJfif(), 100, 50},
    };
    for (const Case& c : cases) {
        QImage target;
        std::string message;
        ASSERT_TRUE(LoadImageFile(target, write(c.name, c.bytes), c.name, message))
            << c.name << " " << Cp932ToUtf8(message);
        EXPECT_EQ(target.width(), c.width) << c.name;
        EXPECT_EQ(target.height(), c.height) << c.name;
        // Only the 100-wide pictures have the red and blue halves, and the loose thresholds leave
        // room for JPEG shifting colours.
        if (c.width == 100) {
            QColor left = target.pixelColor(10, 25), right = target.pixelColor(90, 25);
            EXPECT_GT(left.red(), 200) << c.name;
            EXPECT_LT(left.blue(), 60) << c.name;
            EXPECT_GT(right.blue(), 200) << c.name;
            EXPECT_LT(right.red(), 60) << c.name;
        }
    }
}

// The icon is transparent except for the blue column 8.
TEST_F(ImageFiles, AnIconIsDrawnOverTheTarget) {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y) icon.setPixel(8, y, qRgba(0, 0, 255, 255));
    QImage target(40, 40, QImage::Format_RGB32);
    target.fill(qRgb(255, 255, 255));
    std::string message;
    ASSERT_TRUE(LoadImageFile(target, write("line.ico", encoded(icon, "ico")), "line.ico", message));
    // The target takes the icon's size of 16 by 16, yet its transparent pixels keep the white the
    // target held before.
    EXPECT_EQ(target.size(), QSize(16, 16));
    EXPECT_EQ(target.pixelColor(8, 3), QColor(0, 0, 255));
    EXPECT_EQ(target.pixelColor(2, 3), QColor(255, 255, 255)); // the old pixels show through
}

// Each failing load must leave the 7 by 3 target filled with 1,2,3 and give a message that ends in
// a backquote.
TEST_F(ImageFiles, FailuresAreReportedAndLeaveTheTarget) {
    const std::string readError = SJIS("読み込みエラー:理由は`");
    std::string png = encoded(samplePicture(), "png");
    std::string bmp = encoded(samplePicture(), "bmp");
    std::string jpeg = encoded(samplePicture(), "jpeg");
    // data.bin holds a JPEG without JFIF, which sniffing does not recognise, and its extension
    // names no picture, so the message names the extension. text.png instead gets a read error,
    // because its extension promises a picture.
    struct Case {
        std::string name;
        std::string bytes; // empty: no such file
        std::string messageStart;
    } cases[] = {
        {"missing.png", "", readError},
        {"short.png", "\x89PNG\r\n", readError}, // fewer than ten bytes
        {"empty.bmp", "", readError},            // written below as an empty file
        {"data.bin", jpegWithoutJfif(), SJIS("対応していない拡張子のイメージ`data.bin`")},
        {"text.txt", "just some words, no picture", SJIS("対応していない拡張子のイメージ`text.txt`")},
        {"text.png", "just some words, no picture", readError}, // named as a picture, is none
        {"damaged.png", png.substr(0, 16) + std::string(200, '\x55'), readError},
        {"damaged.bmp", "BM" + std::string(60, '\xff'), readError},
        {"damaged.jpg", jpeg.substr(0, 20) + std::string(100, '\0'), readError},
        {"damaged.gif", "GIF89a" + std::string(40, '\xff'), readError},
        {"damaged.ico", std::string("\0\0\x01\0\x05\0", 6) + std::string(40, '\xee'), readError},
        {"cut.bmp", bmp.substr(0, 40), readError},
    };
    for (const Case& c : cases) {
        std::string file = path(c.name);
        // Empty bytes mean that no file is written, so empty.bmp is written explicitly to get a
        // file of zero length.
        if (c.name == "empty.bmp")
            write(c.name, "");
        else if (!c.bytes.empty())
            write(c.name, c.bytes);
        QImage target(7, 3, QImage::Format_RGB32);
        target.fill(qRgb(1, 2, 3));
        std::string message;
        EXPECT_FALSE(LoadImageFile(target, file, c.name, message)) << c.name;
        EXPECT_EQ(message.substr(0, c.messageStart.size()), c.messageStart)
            << c.name << ": " << Cp932ToUtf8(message);
        EXPECT_EQ(message.back(), '`') << c.name;
        EXPECT_EQ(target.size(), QSize(7, 3)) << c.name;
        EXPECT_EQ(target.pixel(0, 0), qRgb(1, 2, 3)) << c.name;
    }
}

// exact marks the lossless formats, where the green pixel at 3,4 and the blue at 70,30 must come
// back as written.
TEST_F(ImageFiles, SavesEachFormatWhateverTheCaseOfItsExtension) {
    struct Case {
        const char* name;
        const char* magic; // the first bytes of the file written
        bool exact;        // colours come back unchanged
    } cases[] = {
        {"p.bmp", "BM", true},
        {"p.BMP", "BM", true},
        {"p.png", "\x89PNG", true},
        {"p.PNG", "\x89PNG", true},
        {"p.gif", "GIF8", true},
        {"p.Gif", "GIF8", true},
        {"p.jpg", "\xff\xd8\xff", false},
        {"p.JPEG", "\xff\xd8\xff", false},
        {"p.jpe", "\xff\xd8\xff", false},
        {"p.jfif", "\xff\xd8\xff", false},
        {"p.ico", std::string("\0\0\x01\0", 4).c_str(), true},
    };
    const QImage picture = samplePicture();
    for (const Case& c : cases) {
        std::string message;
        ASSERT_TRUE(SaveImageFile(picture, path(c.name), c.name, message)) << c.name << Cp932ToUtf8(message);
        std::string bytes = readAll(path(c.name));
        // The icon's magic starts with zero bytes, so it is built with an explicit length of 4;
        // read as a C string it would be empty.
        std::string magic = std::string(c.name) == "p.ico" ? std::string("\0\0\x01\0", 4) : c.magic;
        ASSERT_EQ(bytes.substr(0, magic.size()), magic) << c.name;
        QImage back;
        ASSERT_TRUE(LoadImageFile(back, path(c.name), c.name, message)) << c.name << Cp932ToUtf8(message);
        EXPECT_EQ(back.size(), picture.size()) << c.name;
        if (c.exact) {
            // Masking with 0xffffff compares only red, green and blue, whatever alpha the loader
            // sets.
            EXPECT_EQ(back.pixel(3, 4) & 0xffffff, qRgb(0, 255, 0) & 0xffffffu) << c.name;
            EXPECT_EQ(back.pixel(70, 30) & 0xffffff, qRgb(0, 0, 255) & 0xffffffu) << c.name;
        } else {
            // JPEG may shift colours, so only the blue half is checked, and loosely.
            EXPECT_GT(back.pixelColor(70, 30).blue(), 200) << c.name;
        }
    }
}

// An unknown extension is not an error: the call returns true, leaves message as it was and
// creates no file. The name p.bmp.bak counts as ending in bak.
TEST_F(ImageFiles, AnExtensionNamingNoPictureWritesNothing) {
    for (const char* name : {"p.txt", "p", "p.bmp.bak"}) {
        std::string message = "unchanged";
        EXPECT_TRUE(SaveImageFile(samplePicture(), path(name), name, message)) << name;
        EXPECT_EQ(message, "unchanged");
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path(name)))) << name;
    }
}

// The folder does not exist inside the temporary directory, so every write fails whatever the
// format.
TEST_F(ImageFiles, WriteFailuresAreReported) {
    const std::string writeError = SJIS("書き込みエラー:理由は`");
    for (const char* name : {"no/such/folder/p.png", "no/such/folder/p.gif", "no/such/folder/p.bmp"}) {
        std::string message;
        EXPECT_FALSE(SaveImageFile(samplePicture(), path(name), name, message)) << name;
        EXPECT_EQ(message.substr(0, writeError.size()), writeError) << name << ": " << Cp932ToUtf8(message);
    }
    std::string message;
    // An empty QImage cannot be saved and reports the same write error.
    EXPECT_FALSE(SaveImageFile(QImage(), path("empty.png"), "empty.png", message));
    EXPECT_EQ(message.substr(0, writeError.size()), writeError);
}

TEST_F(ImageFiles, GifKeepsFewColoursExactlyAndQuantisesMany) {
    // 128 x 128 with a different colour in nearly every pixel.
    QImage many(128, 128, QImage::Format_RGB32);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) many.setPixel(x, y, qRgb(x * 2, y * 2, (x + y) % 256));
    std::string message;
    ASSERT_TRUE(SaveImageFile(many, path("many.gif"), "many.gif", message)) << Cp932ToUtf8(message);
    QImage back;
    ASSERT_TRUE(LoadImageFile(back, path("many.gif"), "many.gif", message)) << Cp932ToUtf8(message);
    ASSERT_EQ(back.size(), many.size());
    QSet<QRgb> colours;
    int worst = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            QColor a = many.pixelColor(x, y), b = back.pixelColor(x, y);
            colours.insert(back.pixel(x, y));
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue())});
        }
    // The reloaded picture must use at most 256 colours but more than 16, and stay within 64 of
    // the original in every channel.
    EXPECT_LE(colours.size(), 256);
    EXPECT_GT(colours.size(), 16);
    EXPECT_LE(worst, 64); // near the original everywhere

    // Exactly 256 colours fit the table unchanged.
    QImage full(16, 16, QImage::Format_RGB32);
    // Pixel i sits at column i % 16 and row i / 16 and has red i, so all 256 colours differ; for
    // example, i = 17 gives pixel 1,1 in colour 17, 238, 119.
    for (int i = 0; i < 256; ++i) full.setPixel(i % 16, i / 16, qRgb(i, 255 - i, (i * 7) % 256));
    ASSERT_TRUE(SaveImageFile(full, path("full.gif"), "full.gif", message));
    ASSERT_TRUE(LoadImageFile(back, path("full.gif"), "full.gif", message));
    // With only 256 colours no quantising is needed, so every pixel must come back exactly.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(back.pixel(i % 16, i / 16) & 0xffffff, qRgb(i, 255 - i, (i * 7) % 256) & 0xffffffu) << i;
}

} // namespace
