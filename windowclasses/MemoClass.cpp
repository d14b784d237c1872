/*
 * Implements the CMemo members over a QPlainTextEdit child control. Each member first finds the
 * receiver's CMemo part and then its edit widget, and reads or writes that widget. Text is
 * converted between the script's CR LF line ends and the widget's LF. Scroll-bar settings are kept
 * only as the widget's always-on or always-off policies, so reading them back recovers the last
 * setting that was written.
 */
#include "windowclasses/MemoClass.h"

#include <QPlainTextEdit>

#include "classlib/ClassFramework.h"
#include "engine/TextHelpers.h"
#include "windowclasses/FontClass.h"
#include "windowclasses/WindowText.h"

namespace velloc {

namespace {

TObj_CMemo* Self(CallContext& c) {
    return NativePart<TObj_CMemo>(c, "CMemo");
}

QWidget* NewMemo() {
    auto* memo = NewChildControl<QPlainTextEdit>();
    // Both scroll bars start off, which ScrollBars reads back as "none".
    memo->resize(185, 89);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return memo;
}

// This is null when the control is gone or is not a QPlainTextEdit. Members then still take their
// arguments and report the assignment, but touch no widget.
QPlainTextEdit* EditOf(TObj_CMemo* self) {
    return qobject_cast<QPlainTextEdit*>(self->control());
}

void Text(CallContext& c, MemberResult& result) {
    TObj_CMemo* self = Self(c);
    if (!self) return;
    QPlainTextEdit* edit = EditOf(self);
    if (!IsWrite(c)) {
        if (edit) ReturnText(c, FromQt(edit->toPlainText().replace('\n', "\r\n")));
        return;
    }
    std::string text;
    if (!TakeText(c, text, "CMemo.Text")) return;
    // Reading turns each LF into CR LF. Writing turns CR LF, and then any lone CR, into LF, so
    // "a\r\nb\rc" is stored as the three lines a, b and c.
    if (edit) edit->setPlainText(ToQt(text).replace("\r\n", "\n").replace('\r', '\n'));
    Assigned(result);
}

void Font(CallContext& c, MemberResult& result) {
    if (TObj_CMemo* self = Self(c)) ControlFontProperty(c, result, self->control(), "CMemo.Font");
}

void ScrollBars(CallContext& c, MemberResult& result) {
    TObj_CMemo* self = Self(c);
    if (!self) return;
    QPlainTextEdit* edit = EditOf(self);
    if (!IsWrite(c)) {
        if (!edit) return;
        bool horizontal = edit->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
        bool vertical = edit->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
        ReturnText(c, horizontal && vertical ? "both"
                      : horizontal           ? "horizontal"
                      : vertical             ? "vertical"
                                             : "none");
        return;
    }
    std::string text;
    if (!TakeText(c, text, "CMemo.ScrollBars")) return;
    // Case is ignored. Any text other than horizontal, vertical or both, for example "Yes", turns
    // both bars off.
    std::string lowered = LowerText(text);
    bool horizontal = lowered == "horizontal" || lowered == "both";
    bool vertical = lowered == "vertical" || lowered == "both";
    if (edit) {
        edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // With a horizontal bar, wrapping stops so long lines scroll; without one, lines wrap at
        // the widget's width.
        edit->setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    }
    Assigned(result);
}

} // namespace

TZel_CMemo::TZel_CMemo() {
    className = "CMemo";
    AddMember("create", "pbc", "constructor", 0, CreateControl<TObj_CMemo, NewMemo>);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMember("text", "pbc", "property", 0, Text);
    AddMouseEvents(*this);
    // The change and key events are plain event properties served by the shared EventMember
    // handler.
    for (const char* name : {"onchange", "onkeydown", "onkeyup"})
        AddMember(name, "pbc", "property", 0, EventMember);
    AddMember("font", "pbc", "property", 0, Font);
    AddMember("scrollbars", "pbc", "property", 0, ScrollBars);
}

LibraryClassEntry CMemoClass() {
    return ControlClassEntry<TZel_CMemo, TObj_CMemo, NewMemo>("CMemo", "CControl");
}

} // namespace velloc
