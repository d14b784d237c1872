// Fuzz target: the picture loader and saver of the window classes.
//
// The first byte picks the name the file is loaded under (one of eight
// extensions, so that the extension fallback is reached as well as the
// sniffing of the content); the rest is the file. Properties:
// - loading either succeeds or leaves the target as it was and gives a
//   message;
// - a loaded picture no larger than 64 x 64 saves in every format, and each
//   saved file loads again with the same size (PNG and bitmap also with the
//   same pixels, as far as the format keeps them).
// Qt's readers are held to a small allocation limit, so that a header that
// claims a huge picture is refused instead of filling the memory.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tests/fuzz/FuzzSupport.h"
#include "windowclasses/ImageFiles.h"

using namespace velloc;
using namespace velloc::fuzz;

namespace {

const char* const kNames[] = {"in.bmp", "in.ico", "in.jpg", "in.jpeg", "in.gif", "in.png", "in.dat", "in"};

std::string Folder() {
    static std::string folder = [] {
        char pattern[] = "/tmp/velloc-picture-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            Finding("cannot make a temporary folder");
        }
        return std::string(made);
    }();
    return folder;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        Finding("cannot write " + path);
    }
    if (size > 0 && std::fwrite(data, 1, size, f) != size) {
        Finding("cannot write " + path);
    }
    std::fclose(f);
}

// Saves the picture under name and loads it back.
void RoundTrip(const QImage& picture, const char* name, bool samePixels) {
    const std::string path = Folder() + "/" + name;
    std::string message;
    if (!SaveImageFile(picture, path, name, message)) {
        Finding(std::string("saving a loaded picture as ") + name + " failed: " + message);
    }
    QImage again;
    if (!LoadImageFile(again, path, name, message)) {
        Finding(std::string("a picture saved as ") + name + " does not load: " + message);
    }
    if (again.size() != picture.size()) {
        Finding(std::string("a picture saved as ") + name + " loads with another size");
    }
    if (samePixels &&
        again.convertToFormat(QImage::Format_RGB32) != picture.convertToFormat(QImage::Format_RGB32)) {
        Finding(std::string("a picture saved as ") + name + " loads with other pixels");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    QImageReader::setAllocationLimit(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const char* name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    const std::string path = Folder() + "/" + name;
    WriteFile(path, data + 1, size - 1);

    QImage target(3, 2, QImage::Format_RGB32);
    target.fill(Qt::red);
    const QImage before = target;
    std::string message;
    const bool loaded = LoadImageFile(target, path, name, message);
    unlink(path.c_str());
    if (!loaded) {
        if (message.empty()) {
            Finding("a failed load gave no message");
        }
        if (target != before) {
            Finding("a failed load changed the picture");
        }
        return 0;
    }
    if (target.isNull()) {
        Finding("a load reported success with an empty picture");
    }
    if (target.width() > 64 || target.height() > 64) {
        return 0;
    }
    // Alpha is not kept by every format; compare pixels over an opaque copy.
    QImage opaque = target.convertToFormat(QImage::Format_RGB32);
    RoundTrip(opaque, "out.png", true);
    RoundTrip(opaque, "out.bmp", true);
    RoundTrip(opaque, "out.gif", false);
    RoundTrip(opaque, "out.jpg", false);
    RoundTrip(opaque, "out.ico", false);
    return 0;
}
