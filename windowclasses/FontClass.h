// CFont: a font (face, size, colour, bold, italic, underline, strike-out)
// that scripts give to controls. A font made by "create" is the instance's
// own; a font read from a control's "font" is a wrapper that works on the
// control's font itself (a change shows at once) and never frees it.
// Assigning a CFont to a control's "font" copies it into the control.
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/RuntimeProfile.h"
#include "windowclasses/WindowClass.h"

namespace velloc {

// Where a CFont's font lives: its own, a control's, or (for other classes)
// a drawing surface's.
class FontSource {
  public:
    virtual ~FontSource() = default;
    virtual QFont font() const = 0;
    virtual void setFont(const QFont& font) = 0;
    virtual uint32_t colour() const = 0;
    virtual void setColour(uint32_t colour) = 0;
};

// A font of its own: the platform's default font in the window text colour.
class OwnFont : public FontSource {
  public:
    OwnFont();
    QFont font() const override { return font_; }
    void setFont(const QFont& font) override { font_ = font; }
    uint32_t colour() const override { return colour_; }
    void setColour(uint32_t colour) override { colour_ = colour; }

  private:
    QFont font_;
    uint32_t colour_;
};

// A control's font and text colour; nothing once the control is gone.
class ControlFont : public FontSource {
  public:
    explicit ControlFont(QWidget* control) : control_(control) {}
    QFont font() const override;
    void setFont(const QFont& font) override;
    uint32_t colour() const override;
    void setColour(uint32_t colour) override;

  private:
    QPointer<QWidget> control_;
};

class TZel_CFont : public TZel_Object {
  public:
    TZel_CFont();
};

class TObj_CFont : public TZel_ObjectBase {
  public:
    explicit TObj_CFont(TZel_Object* descriptor,
                        std::unique_ptr<FontSource> source = std::make_unique<OwnFont>())
        : TZel_ObjectBase(descriptor), source(std::move(source)) {}
    std::unique_ptr<FontSource> source;
    // Whether the font is the instance's own (false for a wrapper).
    bool owned() const { return dynamic_cast<const OwnFont*>(source.get()) != nullptr; }
};

// The text colour a control shows (the window text colour until a font
// with a colour of its own is given to it), and giving it one.
uint32_t ControlTextColour(const QWidget* control);
void SetControlTextColour(QWidget* control, uint32_t colour);

// The body of a control's "font" property: reading gives a new CFont
// wrapper of the control's font; writing copies the given CFont into it.
// displayName names the property in its messages ("CButton.Font").
void ControlFontProperty(CallContext& c, MemberResult& result, QWidget* control,
                         std::string_view displayName);

LibraryClassEntry CFontClass();

} // namespace velloc
