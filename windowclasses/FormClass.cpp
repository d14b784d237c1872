/*
 * Defines the CForm script class: each member fetches the instance's native part and acts on its
 * window, returning quietly when there is none. Font and menu are handed to the shared helpers in
 * FontClass and FormMenu, and style goes through the border-style helpers. The descriptor
 * registers these members, the shared mouse events and "onclose" through the generic EventMember.
 */
#include "windowclasses/FormClass.h"

#include "classlib/ClassFramework.h"
#include "engine/TextHelpers.h"
#include "platform/Encoding.h"
#include "windowclasses/BorderStyle.h"
#include "windowclasses/FontClass.h"
#include "windowclasses/FormMenu.h"
#include "windowclasses/WindowText.h"

namespace velloc {

namespace {

TObj_CForm* Self(CallContext& c) {
    return NativePart<TObj_CForm>(c, "CForm");
}

void Caption(CallContext& c, MemberResult& result) {
    TObj_CForm* self = Self(c);
    if (!self) return;
    QWidget* w = self->control();
    if (!IsWrite(c)) {
        // With the window gone a read returns nothing, while a write below still counts as
        // assigned.
        if (w) ReturnText(c, FromQt(w->windowTitle()));
        return;
    }
    std::string text;
    if (!TakeText(c, text, "CForm.Caption")) return;
    if (w) w->setWindowTitle(ToQt(text));
    Assigned(result);
}

void Font(CallContext& c, MemberResult& result) {
    if (TObj_CForm* self = Self(c)) ControlFontProperty(c, result, self->control(), "CForm.Font");
}

void Menu(CallContext& c, MemberResult& result) {
    if (TObj_CForm* self = Self(c)) FormMenuProperty(c, result, self->control());
}

void Style(CallContext& c, MemberResult& result) {
    TObj_CForm* self = Self(c);
    if (!self) return;
    if (!IsWrite(c)) {
        ReturnText(c, BorderStyleName(BorderStyleOf(self->control())));
        return;
    }
    std::string text;
    if (!TakeText(c, text, "CForm.Style")) return;
    // The name is lower-cased first, so a style name matches whatever its case.
    SetBorderStyle(self->control(), ReadBorderStyle(LowerText(text)));
    Assigned(result);
}

} // namespace

QWidget* NewFormWindow() {
    // Qt::Window with a null parent makes it a top-level window; Qt leaves it hidden until shown.
    auto* window = new QWidget(nullptr, Qt::Window);
    window->resize(500, 350);
    return window;
}

TZel_CForm::TZel_CForm() {
    className = "CForm";
    AddMember("create", "pbc", "constructor", 0, CreateControl<TObj_CForm, NewFormWindow>);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMember("caption", "pbc", "property", 0, Caption);
    AddMember("font", "pbc", "property", 0, Font);
    AddMember("menu", "pbc", "property", 0, Menu);
    AddMember("style", "pbc", "property", 0, Style);
    AddMouseEvents(*this);
    AddMember("onclose", "pbc", "property", 0, EventMember);
    AddMember("text", "prv", "property", 0, NothingProperty);
}

LibraryClassEntry CFormClass() {
    // Registers CForm under the parent class name "CControl".
    return ControlClassEntry<TZel_CForm, TObj_CForm, NewFormWindow>("CForm", "CControl");
}

} // namespace velloc
