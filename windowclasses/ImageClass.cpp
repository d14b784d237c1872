/*
 * Implements CImage, a child control that paints a backing QImage. Each drawing member first grows
 * the image to at least the control's size, paints into it and then asks for a repaint. DrawLine
 * and SetOrigin share a current position, so successive lines form a connected path. Load replaces
 * the image and resizes the control to it; Save first makes the image exactly the control's size.
 */
#include "windowclasses/ImageClass.h"

#include <QPainter>
#include <sys/stat.h>

#include "builtins/Commands.h"
#include "builtins/PackedNames.h"
#include "classlib/ClassFramework.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "windowclasses/Colours.h"
#include "windowclasses/FontClass.h"
#include "windowclasses/ImageFiles.h"
#include "windowclasses/WindowText.h"

namespace velloc {

// New pictures draw in a black pen one pixel wide, and text backgrounds use a white brush.
TPictureControl::TPictureControl(QWidget* parent) : QWidget(parent), pen(Qt::black), brush(Qt::white) {
    pen.setWidth(1);
}

void TPictureControl::coverControl() {
    // The image only grows: a 100x50 image on an 80x80 control becomes 100x80, and the existing
    // drawing stays at the top left.
    QSize size = picture.size().expandedTo(this->size());
    if (size != picture.size()) resizePicture(size);
}

void TPictureControl::resizePicture(QSize size) {
    if (size == picture.size()) return;
    // Growing pads with white; shrinking crops the right and bottom.
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(Qt::white);
    if (!picture.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(QPoint(0, 0), picture);
    }
    picture = std::move(resized);
    update();
}

void TPictureControl::paintEvent(QPaintEvent*) {
    // Until something is drawn or loaded the image is null and nothing is painted.
    if (picture.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture);
}

namespace {

TObj_CImage* Self(CallContext& c) {
    return NativePart<TObj_CImage>(c, "CImage");
}

TPictureControl* Picture(CallContext& c) {
    TObj_CImage* self = Self(c);
    return self ? self->picture() : nullptr;
}

QWidget* NewPicture() {
    auto* control = NewChildControl<TPictureControl>();
    control->resize(105, 105);
    return control;
}

// Takes x and y (they come off the main stack last first) and checks x,
// then y; false after the argument error.
bool TakePoint(CallContext& c, QPoint& out, std::string_view displayName) {
    // y is taken before x, so x is the earlier of the two arguments; a non-number in either
    // reports the same message naming displayName.
    Value y, x;
    if (!TakeArg(c, y, displayName) || !TakeArg(c, x, displayName)) return false;
    int32_t px, py;
    if (!ToInt32(x, px) || !ToInt32(y, py)) {
        c.interpreter.ReportError(FormatMessage(SJIS("%sの引数には数値を指定してください。"), {displayName}));
        return false;
    }
    out = QPoint(px, py);
    return true;
}

void DrawLine(CallContext& c, MemberResult&) {
    QPoint to;
    if (!TakePoint(c, to, "CImage.DrawLine")) return;
    TPictureControl* picture = Picture(c);
    if (!picture) return;
    picture->coverControl();
    QPainter painter(&picture->picture);
    painter.setPen(picture->pen);
    painter.drawLine(picture->position, to);
    painter.end();
    // The end point becomes the next line's start.
    picture->position = to;
    picture->update();
}

void SetOrigin(CallContext& c, MemberResult&) {
    QPoint to;
    if (!TakePoint(c, to, "CImage.SetOrigin")) return;
    // Only moves the current position; nothing is drawn.
    if (TPictureControl* picture = Picture(c)) picture->position = to;
}

// The text on the brush's colour, in the drawing font and its colour, with
// its top left corner at x, y.
void TextOut(CallContext& c, MemberResult&) {
    QPoint at;
    if (!TakePoint(c, at, "CImage.TextOut")) return;
    Value text;
    // Taken after x and y, so the text is the argument before them.
    if (!TakeArg(c, text, "CImage.TextOut")) return;
    TPictureControl* picture = Picture(c);
    if (!picture) return;
    picture->coverControl();
    QPainter painter(&picture->picture);
    painter.setFont(picture->font());
    QString line = ToQt(text.str());
    // The single-line bounding box is moved so its top left sits exactly at the point, and it is
    // filled with the brush behind the text.
    QRect box = QFontMetrics(picture->font()).boundingRect(QRect(at, QSize(1, 1)), Qt::TextSingleLine, line);
    box.moveTopLeft(at);
    painter.fillRect(box, picture->brush);
    // The colour assigned through the control's font; a colour ToQColor cannot show falls back to
    // black.
    QColor colour = ToQColor(ControlTextColour(picture));
    painter.setPen(colour.isValid() ? colour : QColor(Qt::black));
    painter.drawText(box, Qt::TextSingleLine, line);
    painter.end();
    picture->update();
}

void Clear(CallContext& c, MemberResult&) {
    TPictureControl* picture = Picture(c);
    if (!picture) return;
    picture->coverControl();
    picture->picture.fill(Qt::white);
    picture->update();
}

bool FileExists(const std::string& osPath) {
    struct stat st;
    // True only when stat succeeds and the path is not a directory.
    return stat(osPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void Load(CallContext& c, MemberResult&) {
    Value name;
    if (!TakeArg(c, name, "CImage.Load")) return;
    TObj_CImage* self = Self(c);
    if (!self || !self->picture()) return;
    PackedName file = ResolvePackedName(c.system, name.str());
    if (!FileExists(file.os)) {
        c.interpreter.ReportError(
            FormatMessage(SJIS("ファイル`%s`を開けません。`CImage.Load`"), {name.str()}));
        return;
    }
    TPictureControl* picture = self->picture();
    // Starts as a white image of the control's size before LoadImageFile fills it.
    QImage loaded(picture->size(), QImage::Format_RGB32);
    loaded.fill(Qt::white);
    std::string message;
    if (!LoadImageFile(loaded, file.os, file.script, message)) {
        c.interpreter.ReportError(message);
        return;
    }
    // Kept in RGB32 like the images resizePicture makes; the control then takes the loaded image's
    // size at its current position.
    picture->picture = loaded.convertToFormat(QImage::Format_RGB32);
    SetControlRect(picture, picture->x(), picture->y(), loaded.width(), loaded.height());
    picture->update();
}

void Save(CallContext& c, MemberResult&) {
    Value name;
    if (!TakeArg(c, name, "CImage.Save")) return;
    TPictureControl* picture = Picture(c);
    if (!picture) return;
    // The saved file matches the control: a smaller image is padded with white, a larger one
    // cropped.
    picture->resizePicture(picture->size());
    std::string message;
    if (!SaveImageFile(picture->picture, OsPath(name.str()), name.str(), message))
        c.interpreter.ReportError(message);
}

void Font(CallContext& c, MemberResult& result) {
    if (TPictureControl* picture = Picture(c)) ControlFontProperty(c, result, picture, "CImage.Font");
}

} // namespace

TZel_CImage::TZel_CImage() {
    className = "CImage";
    AddMember("create", "pbc", "constructor", 0, CreateControl<TObj_CImage, NewPicture>);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMouseEvents(*this);
    AddMember("font", "pbc", "property", 0, Font);
    // The numbers give each function's argument count: two for a point, three for text at a point.
    AddMember("drawline", "pbc", "function", 2, DrawLine);
    AddMember("textout", "pbc", "function", 3, TextOut);
    AddMember("setorigin", "pbc", "function", 2, SetOrigin);
    AddMember("clear", "pbc", "function", 0, Clear);
    AddMember("load", "pbc", "function", 1, Load);
    AddMember("save", "pbc", "function", 1, Save);
    AddMember("handle", "prv", "property", 0, NothingProperty);
}

LibraryClassEntry CImageClass() {
    return ControlClassEntry<TZel_CImage, TObj_CImage, NewPicture>("CImage", "CControl");
}

} // namespace velloc
