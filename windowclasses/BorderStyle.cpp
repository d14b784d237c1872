/*
 * Converts border style names to and from the enum and applies a style to a window. The style is
 * kept as an integer dynamic property on the widget, which BorderStyleOf reads back and
 * HasFixedSize builds on. SetBorderStyle writes that property first, then replaces the window
 * flags and either pins the size or lifts the limits. A widget whose style was never set reads as
 * Sizeable.
 */
#include "windowclasses/BorderStyle.h"

#include <QWidget>

namespace velloc {

namespace {

constexpr char kStyleProperty[] = "vellocBorderStyle";

// Sizeable, and any value not listed, takes the default branch: a plain Qt::Window with the
// standard frame. ToolWindow and SizeToolWin get the same flags, and only HasFixedSize tells them
// apart.
Qt::WindowFlags flagsOf(BorderStyle style) {
    const Qt::WindowFlags frame = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    switch (style) {
    case BorderStyle::Single:
        return Qt::Window | frame | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint;
    case BorderStyle::Dialog:
        return Qt::Dialog | frame;
    case BorderStyle::ToolWindow:
    case BorderStyle::SizeToolWin:
        return Qt::Tool | frame;
    case BorderStyle::None:
        return Qt::Window | Qt::FramelessWindowHint;
    default:
        return Qt::Window;
    }
}

} // namespace

// Matching is exact, so "Dialog" with a capital matches nothing and gives Sizeable.
BorderStyle ReadBorderStyle(std::string_view lowered) {
    if (lowered == "dialog") return BorderStyle::Dialog;
    if (lowered == "single") return BorderStyle::Single;
    if (lowered == "toolwindow") return BorderStyle::ToolWindow;
    if (lowered == "sizetoolwin") return BorderStyle::SizeToolWin;
    if (lowered == "none") return BorderStyle::None;
    return BorderStyle::Sizeable;
}

const char* BorderStyleName(BorderStyle style) {
    switch (style) {
    case BorderStyle::Single:
        return "Single";
    case BorderStyle::Dialog:
        return "dialog";
    case BorderStyle::ToolWindow:
        return "ToolWindow";
    case BorderStyle::SizeToolWin:
        return "SizeToolWin";
    case BorderStyle::None:
        return "None";
    default:
        return "Sizeable";
    }
}

BorderStyle BorderStyleOf(const QWidget* window) {
    QVariant v = window ? window->property(kStyleProperty) : QVariant();
    return v.isValid() ? static_cast<BorderStyle>(v.toInt()) : BorderStyle::Sizeable;
}

bool HasFixedSize(const QWidget* window) {
    BorderStyle style = BorderStyleOf(window);
    return style == BorderStyle::Single || style == BorderStyle::Dialog || style == BorderStyle::ToolWindow;
}

void SetBorderStyle(QWidget* window, BorderStyle style) {
    if (!window) return;
    // This must come before the HasFixedSize call below, which reads the style back from this
    // property and not from the argument.
    window->setProperty(kStyleProperty, static_cast<int>(style));
    // Changing the flags hides the window; it comes back as it was.
    bool shown = window->isVisible();
    // The size is taken before the flags change, so a fixed style pins the size the window had
    // when the call began.
    QSize size = window->size();
    window->setWindowFlags(flagsOf(style));
    if (HasFixedSize(window)) {
        window->setFixedSize(size);
    } else {
        // Clearing both limits undoes an earlier fixed size, so a window going from Single back to
        // Sizeable can be resized again.
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (shown) window->show();
}

} // namespace velloc
