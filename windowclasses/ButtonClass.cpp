/*
 * Defines the script class CButton over a QPushButton. Its descriptor registers the constructor,
 * destructor, text, mouse events and font. Each member body first finds the receiver's CButton
 * part and returns quietly when there is none.
 */
#include "windowclasses/ButtonClass.h"

#include <QPushButton>

#include "classlib/ClassFramework.h"
#include "windowclasses/FontClass.h"
#include "windowclasses/WindowText.h"

namespace velloc {

namespace {

TObj_CButton* Self(CallContext& c) {
    return NativePart<TObj_CButton>(c, "CButton");
}

QWidget* NewButton() {
    auto* button = NewChildControl<QPushButton>();
    // New buttons start 75 by 25 pixels.
    button->resize(75, 25);
    return button;
}

void Text(CallContext& c, MemberResult& result) {
    TObj_CButton* self = Self(c);
    if (!self) return;
    // This is null once the native button is destroyed. A read then returns nothing, and a write
    // still takes its value and reports as assigned.
    auto* button = qobject_cast<QPushButton*>(self->control());
    if (!IsWrite(c)) {
        if (button) ReturnText(c, FromQt(button->text()));
        return;
    }
    std::string text;
    if (!TakeText(c, text, "CButton.Text")) return;
    if (button) button->setText(ToQt(text));
    Assigned(result);
}

void Font(CallContext& c, MemberResult& result) {
    if (TObj_CButton* self = Self(c)) ControlFontProperty(c, result, self->control(), "CButton.Font");
}

} // namespace

TZel_CButton::TZel_CButton() {
    className = "CButton";
    AddMember("create", "pbc", "constructor", 0, CreateControl<TObj_CButton, NewButton>);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMember("text", "pbc", "property", 0, Text);
    AddMouseEvents(*this);
    AddMember("font", "pbc", "property", 0, Font);
}

LibraryClassEntry CButtonClass() {
    return ControlClassEntry<TZel_CButton, TObj_CButton, NewButton>("CButton", "CControl");
}

} // namespace velloc
