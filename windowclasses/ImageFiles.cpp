/*
 * Implements the loader and saver declared in ImageFiles.h. Loading reads every byte with
 * ReadFileBytes and sniffs the type from the head, falling back on the script name's extension. It
 * then decodes through a QImageReader over a buffer that borrows those bytes; an icon goes through
 * overTarget, and any other picture replaces the target. Saving goes by extension alone: GIF
 * through writeGif and giflib, the other formats through QImageWriter. Each failure fills message
 * through readFailure, writeFailure or FormatMessage and returns false; the OS path is used only
 * to open the file.
 */
#include "windowclasses/ImageFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <gif_lib.h>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/TextHelpers.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

namespace velloc {

namespace {

// Wraps a reason into the load-failure message, inserted at its %s.
std::string readFailure(std::string_view reason) {
    return FormatMessage(SJIS("読み込みエラー:理由は`%s`"), {reason});
}

std::string writeFailure(std::string_view reason) {
    return FormatMessage(SJIS("書き込みエラー:理由は`%s`"), {reason});
}

// Gives the format name that QImageReader and QImageWriter take. None yields an empty name, but
// both callers return before reaching that case.
const char* qtFormatName(ImageFormat format) {
    switch (format) {
    case ImageFormat::Bitmap:
        return "bmp";
    case ImageFormat::Icon:
        return "ico";
    case ImageFormat::Jpeg:
        return "jpeg";
    case ImageFormat::Gif:
        return "gif";
    case ImageFormat::Png:
        return "png";
    case ImageFormat::None:
        break;
    }
    return "";
}

// The extension of the last path component, dot included, as written.
std::string_view extensionOf(std::string_view name) {
    // Both separators count, so for "dir.v\pic" the dot at 3 lies before start 6 and the result is
    // empty, while "a/b.Png" gives ".Png" with its case left for the caller to lower.
    size_t slash = name.find_last_of("/\\");
    size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < start) return {};
    return name.substr(dot);
}

// The icon drawn over what the target held, resized to the icon.
QImage overTarget(const QImage& target, const QImage& icon) {
    // The result has the icon's size. A larger target is cut to it, while a smaller or null one
    // leaves the rest transparent, and the target shows through wherever the icon has alpha.
    QImage out(icon.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    if (!target.isNull()) painter.drawImage(0, 0, target);
    painter.drawImage(0, 0, icon);
    painter.end();
    return out;
}

// Closes a GIF left open on an early return and throws away the close error, which is why the
// success path releases the handle and closes it by hand.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        if (gif) EGifCloseFile(gif, &error);
    }
};
struct MapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// When GifErrorString has no text for the code, the number itself is reported.
std::string gifReason(int error) {
    const char* text = GifErrorString(error);
    return text ? text : std::to_string(error);
}

// Writes the picture as a GIF of at most 256 colours: its own colours when it
// has no more, else giflib's median-cut table.
bool writeGif(const QImage& source, const std::string& osPath, std::string& message) {
    // GIF screen and image sizes are 16-bit fields, so a larger side is refused before any work is
    // done.
    if (source.width() > 65535 || source.height() > 65535) {
        message = writeFailure(SJIS("GIFの画像は幅と高さが65535以下でなければなりません"));
        return false;
    }
    // Converting to RGB888 drops any alpha, and no transparent colour is written. Each pixel
    // becomes three bytes in row order, which the index arithmetic below relies on.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<GifByteType> indexes(pixels);
    std::vector<GifColorType> colours;
    std::unordered_map<uint32_t, GifByteType> seen;
    bool exact = true;
    for (int y = 0; y < h && exact; ++y) {
        const uchar* row = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Packs the three bytes into one key, so red 255, green 0, blue 16 gives 0xFF0010.
            // Equal colours share one index, assigned in the order they are first seen.
            uint32_t key = uint32_t{row[3 * x]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x + 2];
            auto it = seen.find(key);
            if (it == seen.end()) {
                // A 257th distinct colour stops the scan: the inner break and the outer loop's
                // exact test end both loops. The indexes already written are then overwritten by
                // the quantiser.
                if (colours.size() == 256) {
                    exact = false;
                    break;
                }
                it = seen.emplace(key, static_cast<GifByteType>(colours.size())).first;
                colours.push_back({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
            }
            indexes[static_cast<size_t>(y) * w + x] = it->second;
        }
    }
    if (!exact) {
        std::vector<GifByteType> red(pixels), green(pixels), blue(pixels);
        for (int y = 0; y < h; ++y) {
            const uchar* row = rgb.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                size_t i = static_cast<size_t>(y) * w + x;
                red[i] = row[3 * x];
                green[i] = row[3 * x + 1];
                blue[i] = row[3 * x + 2];
            }
        }
        // GifQuantizeBuffer takes the wanted table size in size and can lower it, so the table is
        // cut to the count it reports.
        int size = 256;
        colours.assign(256, GifColorType{0, 0, 0});
        if (GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &size, red.data(),
                              green.data(), blue.data(), indexes.data(), colours.data()) == GIF_ERROR) {
            message = writeFailure(SJIS("色を256色に減らせません"));
            return false;
        }
        colours.resize(static_cast<size_t>(size));
    }
    // A colour table holds a power of two entries, at least two.
    int tableSize = 2;
    while (tableSize < static_cast<int>(colours.size())) tableSize *= 2;
    // Pads the table with black: 5 colours become an 8-entry table and 1 colour a 2-entry one, and
    // GifBitSize(8) then gives 3 bits per pixel.
    colours.resize(static_cast<size_t>(tableSize), GifColorType{0, 0, 0});
    std::unique_ptr<ColorMapObject, MapFree> map(GifMakeMapObject(tableSize, colours.data()));
    if (!map) {
        message = writeFailure(gifReason(E_GIF_ERR_NOT_ENOUGH_MEM));
        return false;
    }
    int error = 0;
    // The file is opened only after the colour table is built, so a failure earlier leaves any
    // existing file untouched.
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpenFileName(osPath.c_str(), false, &error));
    if (!gif) {
        message = writeFailure(gifReason(error));
        return false;
    }
    // Writes the screen descriptor, then the image descriptor, then one EGifPutLine per row, in
    // that order. The image has no local table, so the screen's global map colours it. The &&
    // chain stops at the first failure, and gif->Error then holds giflib's reason.
    bool ok = EGifPutScreenDesc(gif.get(), w, h, GifBitSize(tableSize), 0, map.get()) != GIF_ERROR &&
              EGifPutImageDesc(gif.get(), 0, 0, w, h, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif.get(), indexes.data() + static_cast<size_t>(y) * w, w) != GIF_ERROR;
    if (!ok) {
        message = writeFailure(gifReason(gif->Error));
        return false;
    }
    // The handle is released first so GifCloser does not close it a second time, and it is closed
    // here so that a failure while closing is reported.
    GifFileType* closing = gif.release();
    if (EGifCloseFile(closing, &error) == GIF_ERROR) {
        message = writeFailure(gifReason(error));
        return false;
    }
    return true;
}

} // namespace

// The checks run in order and the first match wins; fewer than ten bytes sniff nothing. A JPEG
// whose bytes 6 to 9 are not "JFIF" is left to the extension, like any other unmatched head.
ImageFormat SniffImageFormat(std::string_view head) {
    if (head.size() < 10) return ImageFormat::None;
    if (head.substr(0, 2) == "BM") return ImageFormat::Bitmap;
    if (head[0] == 0 && head[1] == 0 && head[2] == 1) return ImageFormat::Icon;
    if (head.substr(6, 4) == "JFIF") return ImageFormat::Jpeg;
    if (head.substr(0, 3) == "GIF") return ImageFormat::Gif;
    if (head.substr(1, 3) == "PNG") return ImageFormat::Png;
    return ImageFormat::None;
}

ImageFormat ImageFormatOfName(std::string_view name) {
    // Lowering the extension first makes "Photo.JPG" and "photo.jpe" both Jpeg.
    std::string ext = LowerText(extensionOf(name));
    if (ext == ".bmp") return ImageFormat::Bitmap;
    if (ext == ".ico") return ImageFormat::Icon;
    if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".jfif") return ImageFormat::Jpeg;
    if (ext == ".gif") return ImageFormat::Gif;
    if (ext == ".png") return ImageFormat::Png;
    return ImageFormat::None;
}

bool LoadImageFile(QImage& target, const std::string& osPath, const std::string& name, std::string& message) {
    std::string bytes;
    if (!ReadFileBytes(osPath, bytes)) {
        message = readFailure(SJIS("ファイルを読み込めません"));
        return false;
    }
    // The sniffer needs ten bytes, so a shorter file is refused before the extension is even
    // tried.
    if (bytes.size() < 10) {
        message = readFailure(SJIS("ファイルが短すぎます"));
        return false;
    }
    ImageFormat format = SniffImageFormat(bytes);
    if (format == ImageFormat::None) format = ImageFormatOfName(name);
    if (format == ImageFormat::None) {
        message = FormatMessage(SJIS("対応していない拡張子のイメージ`%s`"), {name});
        return false;
    }
    // fromRawData borrows bytes without copying, so the buffer and reader read straight from the
    // local string.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormatName(format));
    QImage picture = reader.read();
    if (picture.isNull()) {
        message = readFailure(reader.errorString().toStdString());
        return false;
    }
    picture.detach(); // the bytes it may share go away with this call
    // The target is assigned only here, after a successful read, which is what leaves it unchanged
    // on every failure above.
    target = format == ImageFormat::Icon ? overTarget(target, picture) : picture;
    return true;
}

bool SaveImageFile(const QImage& source, const std::string& osPath, const std::string& name,
                   std::string& message) {
    ImageFormat format = ImageFormatOfName(name);
    // An unknown extension returns true with message untouched and no file written.
    if (format == ImageFormat::None) return true;
    if (source.isNull()) {
        message = writeFailure(SJIS("画像の大きさが0です"));
        return false;
    }
    // The null check comes first, so writeGif never receives an empty picture.
    if (format == ImageFormat::Gif) return writeGif(source, osPath, message);
    QImageWriter writer(QString::fromStdString(osPath), qtFormatName(format));
    // Bitmaps and JPEG pictures hold no transparency.
    bool opaque = format == ImageFormat::Bitmap || format == ImageFormat::Jpeg;
    // Bitmaps and JPEG are converted to RGB32, dropping alpha; PNG and icons are written as they
    // are, alpha included.
    if (!writer.write(opaque ? source.convertToFormat(QImage::Format_RGB32) : source)) {
        message = writeFailure(writer.errorString().toStdString());
        return false;
    }
    return true;
}

} // namespace velloc
