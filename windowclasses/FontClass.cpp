/*
 * Implements the script class CFont, whose property members read or write through the instance's
 * FontSource, so one body serves both an own font and a wrapper on a live control. A control's
 * text colour is stored as a dynamic widget property and also written into three palette roles.
 * ControlFontProperty serves every control's "font" property: reading makes a fresh wrapper,
 * writing copies font and colour into the control.
 */
#include "windowclasses/FontClass.h"

#include <QApplication>
#include <QPalette>

#include "classlib/ClassFramework.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"
#include "windowclasses/Colours.h"
#include "windowclasses/ObjectArguments.h"
#include "windowclasses/ObjectProperty.h"
#include "windowclasses/WindowText.h"

namespace velloc {

namespace {

// Holds the exact colour value last assigned, so ControlTextColour gives it back instead of
// reading it from the palette.
constexpr char kColourProperty[] = "vellocTextColour";

TObj_CFont* Self(CallContext& c) {
    return NativePart<TObj_CFont>(c, "CFont");
}

void Create(CallContext& c, MemberResult& result) {
    EnterInstance(c.system, new TObj_CFont(c.owner), result);
}

void Colour(CallContext& c, MemberResult& result) {
    TObj_CFont* self = Self(c);
    if (!self) return;
    if (!IsWrite(c)) {
        ReturnText(c, ColourText(self->source->colour()));
        return;
    }
    std::string text;
    if (!TakeText(c, text, "CFont.Color")) return;
    self->source->setColour(ReadColourText(text));
    Assigned(result);
}

void Family(CallContext& c, MemberResult& result) {
    TObj_CFont* self = Self(c);
    if (!self) return;
    if (!IsWrite(c)) {
        ReturnText(c, FromQt(self->source->font().family()));
        return;
    }
    std::string text;
    if (!TakeText(c, text, "CFont.Family")) return;
    QFont font = self->source->font();
    font.setFamily(ToQt(text));
    self->source->setFont(font);
    Assigned(result);
}

// A size in points; a negative size is a height in pixels, and 0 leaves the
// size as it was.
void Size(CallContext& c, MemberResult& result) {
    TObj_CFont* self = Self(c);
    if (!self) return;
    if (!IsWrite(c)) {
        QFont font = self->source->font();
        // QFont reports a point size of -1 when it was set in pixels, so a font set to 16 pixels
        // reads back as -16.
        ReturnNumber(c, font.pointSize() > 0 ? font.pointSize() : -font.pixelSize());
        return;
    }
    int32_t size;
    if (!TakeNumber(c, size, "CFont.Size")) return;
    QFont font = self->source->font();
    // Sizes are capped at 4096 either way; the int64 cast lets -2147483648 negate without overflow
    // before it is capped.
    if (size > 0)
        font.setPointSize(std::min(size, 4096));
    else if (size < 0)
        font.setPixelSize(std::min(-static_cast<int64_t>(size), int64_t{4096}));
    self->source->setFont(font);
    Assigned(result);
}

enum class Flag { Bold, Italic, Underline, Strike };

template <Flag F> void StyleFlag(CallContext& c, MemberResult& result) {
    // Indexed by Flag's enumerator order, so both must stay in step; the read array below follows
    // the same order.
    static constexpr const char* kNames[] = {"CFont.Bold", "CFont.Italic", "CFont.Underline", "CFont.Strike"};
    TObj_CFont* self = Self(c);
    if (!self) return;
    // The write path edits this copy and hands it back with setFont, since a wrapper's font()
    // returns a value.
    QFont font = self->source->font();
    if (!IsWrite(c)) {
        bool flags[] = {font.bold(), font.italic(), font.underline(), font.strikeOut()};
        ReturnTruth(c, flags[static_cast<int>(F)]);
        return;
    }
    bool on;
    if (!TakeTruth(c, on, kNames[static_cast<int>(F)])) return;
    switch (F) {
    case Flag::Bold:
        font.setBold(on);
        break;
    case Flag::Italic:
        font.setItalic(on);
        break;
    case Flag::Underline:
        font.setUnderline(on);
        break;
    case Flag::Strike:
        font.setStrikeOut(on);
        break;
    }
    self->source->setFont(font);
    Assigned(result);
}

} // namespace

OwnFont::OwnFont() : font_(QApplication::font()), colour_(kClWindowText) {}

QFont ControlFont::font() const {
    // The QPointer is null once the control is destroyed, so a wrapper then reads a default QFont
    // and its writes do nothing.
    return control_ ? control_->font() : QFont();
}

void ControlFont::setFont(const QFont& font) {
    if (control_) control_->setFont(font);
}

uint32_t ControlFont::colour() const {
    return ControlTextColour(control_);
}

void ControlFont::setColour(uint32_t colour) {
    if (control_) SetControlTextColour(control_, colour);
}

uint32_t ControlTextColour(const QWidget* control) {
    // With no stored value, including a null control, the colour is kClWindowText.
    QVariant v = control ? control->property(kColourProperty) : QVariant();
    return v.isValid() ? v.toUInt() : kClWindowText;
}

void SetControlTextColour(QWidget* control, uint32_t colour) {
    // The raw value is stored even when ToQColor gives an invalid colour; the palette roles then
    // fall back to the application's standard palette for this widget.
    control->setProperty(kColourProperty, colour);
    QPalette palette = control->palette();
    QColor shown = ToQColor(colour);
    const QPalette standard = QApplication::palette(control);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, shown.isValid() ? shown : standard.color(role));
    control->setPalette(palette);
}

void ControlFontProperty(CallContext& c, MemberResult& result, QWidget* control,
                         std::string_view displayName) {
    if (!IsWrite(c)) {
        // Each read builds a new wrapper; with no CFont class registered nothing is returned.
        TZel_Object* fontClass = c.interpreter.classes().findClass("CFont");
        if (!fontClass) return;
        ReturnWrapper(c, result, new TObj_CFont(fontClass, std::make_unique<ControlFont>(control)));
        return;
    }
    auto* font = TakeObjectArgument<TObj_CFont>(
        c, displayName, "CFont", FormatMessage(SJIS("`%s`にはCFontを指定してください。"), {displayName}));
    c.frame.propertySet = false;
    if (!font) return;
    // With a null control the write changes nothing but still counts as assigned.
    if (control) {
        control->setFont(font->source->font());
        SetControlTextColour(control, font->source->colour());
    }
    Assigned(result);
}

TZel_CFont::TZel_CFont() {
    className = "CFont";
    AddMember("create", "pbc", "constructor", 0, Create);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMember("color", "pbc", "property", 0, Colour);
    AddMember("family", "pbc", "property", 0, Family);
    AddMember("size", "pbc", "property", 0, Size);
    AddMember("bold", "pbc", "property", 0, StyleFlag<Flag::Bold>);
    AddMember("italic", "pbc", "property", 0, StyleFlag<Flag::Italic>);
    AddMember("underline", "pbc", "property", 0, StyleFlag<Flag::Underline>);
    AddMember("strike", "pbc", "property", 0, StyleFlag<Flag::Strike>);
}

LibraryClassEntry CFontClass() {
    return LibraryClassEntry{
        "CFont",
        "",
        [] { return std::unique_ptr<TZel_Object>(std::make_unique<TZel_CFont>()); },
        [](TZel_Object* descriptor) -> TZel_ObjectBase* { return new TObj_CFont(descriptor); },
        {}};
}

} // namespace velloc
