// Picture files for CImage and CImageList: one loader and one saver.
//
// The loader reads the whole file, decides its type from the first ten bytes
// ("BM" a bitmap, 0 0 1 an icon, "JFIF" at byte 6 a JPEG, "GIF" a GIF, "PNG"
// at byte 1 a PNG) and only when none of these match from the extension
// (.bmp .ico .jpg .jpeg .jpe .jfif .gif .png, any case), then decodes it with
// Qt's image readers. The saver picks the format from the extension, also
// without regard to case: bitmaps, icons, JPEG and PNG through Qt's image
// writers, GIF through giflib with at most 256 colours (the exact colours when
// the picture has no more, a quantised table otherwise). An extension that
// names no picture format writes nothing and is not an error.
//
// Names come in twice: the operating system's path to open, and the script's
// Shift-JIS name, whose extension decides and which the messages quote.
// Messages are Shift-JIS.
#pragma once

#include <QImage>
#include <string>
#include <string_view>

namespace velloc {

enum class ImageFormat { None, Bitmap, Icon, Jpeg, Gif, Png };

// The type told by the first bytes of a file (at least ten), None when they
// tell nothing.
ImageFormat SniffImageFormat(std::string_view head);
// The type named by a file name's extension (any case), None for another.
ImageFormat ImageFormatOfName(std::string_view name);

// Loads the file into target. An icon is drawn over the target's own pixels
// (kept where the icon is transparent); every other picture replaces them.
// On failure target is unchanged and message holds the report.
bool LoadImageFile(QImage& target, const std::string& osPath, const std::string& name, std::string& message);

// Saves the picture in the format of the name's extension.
bool SaveImageFile(const QImage& source, const std::string& osPath, const std::string& name,
                   std::string& message);

} // namespace velloc
