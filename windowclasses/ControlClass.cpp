/*
 * Implements CControl, the base script class of the window classes, along with helpers the derived
 * classes share. Each member body finds the receiver's CControl part. It then either reads
 * straight from the native widget or takes the new value off the stack and applies it. Every
 * geometry write goes through SetControlRect, so fixed-size windows and docking stay consistent.
 * Instances are tied to their widgets through the identity registry, which the destructor clears.
 * Event properties store handler text in the owning class's event table and connect the widget
 * through the event dispatcher.
 */
#include "windowclasses/ControlClass.h"

#include <optional>

#include "builtins/Commands.h"
#include "classlib/ClassFramework.h"
#include "engine/TextHelpers.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"
#include "windowclasses/BorderStyle.h"
#include "windowclasses/ControlIdentity.h"
#include "windowclasses/EventDispatcher.h"
#include "windowclasses/Layout.h"
#include "windowclasses/MainWindow.h"

namespace velloc {

namespace {

TObj_CControl* Self(CallContext& c) {
    return NativePart<TObj_CControl>(c, "CControl");
}

QWidget* NewPlainControl() {
    return NewChildControl<QWidget>();
}

// left, top, width, height: which one a body stands for.
enum class Side { Left, Top, Width, Height };

// One body serves all four geometry members. S indexes both kNames and the values array, so their
// order must match Side. A write changes one side and passes the whole rectangle on: writing 200
// to the width of a control at 10,20 sized 75x25 calls SetControlRect(10, 20, 200, 25).
template <Side S> void Geometry(CallContext& c, MemberResult& result) {
    static constexpr const char* kNames[] = {"CControl.Left", "CControl.Top", "CControl.Width",
                                             "CControl.Height"};
    TObj_CControl* self = Self(c);
    if (!self) return;
    QWidget* w = self->control();
    if (!IsWrite(c)) {
        if (!w) return;
        int values[] = {w->x(), w->y(), w->width(), w->height()};
        ReturnNumber(c, values[static_cast<int>(S)]);
        return;
    }
    int32_t value;
    if (!TakeNumber(c, value, kNames[static_cast<int>(S)])) return;
    // Without a live widget the value is still taken and the write reports as assigned.
    if (w) {
        int left = w->x(), top = w->y(), width = w->width(), height = w->height();
        (S == Side::Left ? left : S == Side::Top ? top : S == Side::Width ? width : height) = value;
        SetControlRect(w, left, top, width, height);
    }
    Assigned(result);
}

void Handle(CallContext& c, MemberResult&) {
    TObj_CControl* self = Self(c);
    if (!self) return;
    if (IsWrite(c)) {
        c.frame.propertySet = false;
        c.interpreter.ReportError(SJIS("CControl.Handleは読み取り専用です。"));
        return;
    }
    // This reads 0 once the widget is gone, since ControlIdentity gives 0 for null.
    ReturnNumber(c, ControlIdentity(self->control()));
}

void Visible(CallContext& c, MemberResult& result) {
    TObj_CControl* self = Self(c);
    if (!self) return;
    QWidget* w = self->control();
    if (!IsWrite(c)) {
        // isHidden reports only the control's own flag, so a control that was not hidden itself
        // reads true even while the main window is hidden. A missing widget reads false.
        ReturnTruth(c, w && !w->isHidden());
        return;
    }
    bool flag;
    if (!TakeTruth(c, flag, "CControl.Visible")) return;
    if (w) w->setVisible(flag);
    Assigned(result);
}

void Enabled(CallContext& c, MemberResult& result) {
    TObj_CControl* self = Self(c);
    if (!self) return;
    QWidget* w = self->control();
    if (!IsWrite(c)) {
        ReturnTruth(c, w && w->isEnabled());
        return;
    }
    bool flag;
    if (!TakeTruth(c, flag, "CControl.Enabled")) return;
    if (w) w->setEnabled(flag);
    Assigned(result);
}

void LayoutMember(CallContext& c, MemberResult& result) {
    TObj_CControl* self = Self(c);
    if (!self) return;
    if (!IsWrite(c)) {
        ReturnText(c, AlignName(AlignOf(self->control())));
        return;
    }
    std::string text;
    if (!TakeText(c, text, "CControl.Layout")) return;
    SetAlign(self->control(), ReadAlign(LowerText(text)));
    Assigned(result);
}

// Takes count integers off the main stack (last first), checking each and
// reporting every one that fails; false when any failed.
bool TakeIntegers(CallContext& c, int32_t* out, int count, std::string_view displayName) {
    bool good = true;
    // Arguments come off last first, yet land in their places: setrect(1, 2, 3, 4) fills v as {1,
    // 2, 3, 4}, although 4 is taken first.
    for (int i = count - 1; i >= 0; --i)
        if (!TakeInt(c, out[i], displayName)) good = false;
    return good;
}

void SetRect(CallContext& c, MemberResult&) {
    TObj_CControl* self = Self(c);
    if (!self) return;
    int32_t v[4];
    if (!TakeIntegers(c, v, 4, "CControl.SetRect")) return;
    SetControlRect(self->control(), v[0], v[1], v[2], v[3]);
}

void SetPos(CallContext& c, MemberResult&) {
    TObj_CControl* self = Self(c);
    if (!self) return;
    int32_t v[2];
    if (!TakeIntegers(c, v, 2, "CControl.SetPos")) return;
    // The current width and height are kept, so a fixed-size window keeps its size while it moves.
    if (QWidget* w = self->control()) SetControlRect(w, v[0], v[1], w->width(), w->height());
}

std::optional<EventWord> wordOf(std::string_view member) {
    std::string name = LowerText(member);
    // Only names that begin with "on" are events. "onClick" lowers to "onclick", and with the
    // prefix dropped it matches the Click word's text.
    if (name.rfind("on", 0) != 0) return std::nullopt;
    name.erase(0, 2);
    for (EventWord w : {EventWord::Click, EventWord::MouseDown, EventWord::MouseUp, EventWord::MouseMove,
                        EventWord::Close, EventWord::Change, EventWord::KeyDown, EventWord::KeyUp})
        if (EventWordText(w) == name) return w;
    return std::nullopt;
}

} // namespace

TObj_CControl::~TObj_CControl() {
    int32_t identity = ControlIdentity(control_);
    // The registry entry may already name another instance that registered the same control later,
    // so only an entry still pointing here is cleared.
    if (identity && ControlInstance(identity) == this) SetControlInstance(identity, nullptr);
    if (!owned_ || !control_) return;
    QWidget* w = control_.data();
    // A control whose event is being delivered goes once the event is over.
    if (DispatchRunning()) {
        // Hiding at once takes the control off the screen while its deletion waits for the event
        // loop.
        w->hide();
        w->deleteLater();
    } else {
        delete w;
    }
}

void TObj_CControl::attach(QWidget* control, bool owned) {
    control_ = control;
    owned_ = owned && control;
    if (control) RegisterControl(control, this);
}

void AddAncestorPeers(TZel_ObjectBase* instance) {
    TZel_ObjectBase* below = instance;
    // Walks the descriptor's parent chain upward and hangs each new peer off the previous one. For
    // a CButton this gives a CControl peer, whose peer is a CObject.
    for (TZel_Object* d = instance->descriptor()->parent; d; d = d->parent) {
        auto* peer = new TZel_ObjectBase(d);
        below->setPeer(peer);
        below = peer;
    }
}

void EventMember(CallContext& c, MemberResult& result) {
    if (!IsWrite(c)) {
        result.code = MemberResult::WriteOnly;
        return;
    }
    std::string handler;
    // The handler text is taken before the receiver is checked, so it is consumed even when the
    // call then reports a missing class part.
    if (!TakeText(c, handler, c.name)) return;
    auto* cls = dynamic_cast<TZel_WindowClass*>(c.owner);
    std::optional<EventWord> word = wordOf(c.name);
    const std::string& className = c.owner->className;
    // The part of the receiver that is an instance of this very class; a
    // form's events also take the main-form object itself.
    TObj_CControl* part = nullptr;
    for (TZel_ObjectBase* o = c.receiver; o && !part; o = o->peer()) {
        // The CMainForm exception applies to the receiver itself, never to its peers.
        bool mainForm = o == c.receiver && className == "CForm" && o->descriptor() &&
                        o->descriptor()->className == "CMainForm";
        if (o->descriptor() && (o->descriptor()->className == className || mainForm))
            part = dynamic_cast<TObj_CControl*>(o);
    }
    if (!part || !cls || !word) {
        ReportNoClassPart(c, className);
        return;
    }
    // Registering here gives the widget an identity if it had none. A null widget gets 0, and then
    // nothing is stored or connected, though the write still reports as assigned.
    int32_t identity = RegisterControl(part->control());
    if (identity) {
        cls->events.set(identity, *word, handler);
        ConnectEvent(part->control(), *word, cls->events);
    }
    Assigned(result);
}

void AddMouseEvents(TZel_Object& descriptor) {
    for (const char* name : {"onclick", "onmousedown", "onmouseup", "onmousemove"})
        descriptor.AddMember(name, "pbc", "property", 0, EventMember);
}

void SetControlRect(QWidget* control, int left, int top, int width, int height) {
    if (!control) return;
    width = std::max(width, 0);
    height = std::max(height, 0);
    control->move(left, top);
    // Qt bounds a plain resize by the window's minimum and maximum size, so a fixed-size window
    // takes the new size as its fixed size instead.
    if (control->isWindow() && HasFixedSize(control))
        control->setFixedSize(width, height);
    else
        control->resize(width, height);
    if (AlignOf(control) != Align::None) Redock(control->parentWidget());
}

TZel_CControl::TZel_CControl() {
    className = "CControl";
    AddMember("create", "pbc", "constructor", 0, CreateControl<TObj_CControl, NewPlainControl>);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMember("left", "pbc", "property", 0, Geometry<Side::Left>);
    AddMember("top", "pbc", "property", 0, Geometry<Side::Top>);
    AddMember("width", "pbc", "property", 0, Geometry<Side::Width>);
    AddMember("height", "pbc", "property", 0, Geometry<Side::Height>);
    AddMember("text", "ptd", "property", 0, NothingProperty);
    AddMember("handle", "pbc", "property", 0, Handle);
    AddMember("visible", "pbc", "property", 0, Visible);
    AddMember("enabled", "pbc", "property", 0, Enabled);
    AddMember("layout", "pbc", "property", 0, LayoutMember);
    AddMember("setrect", "pbc", "function", 4, SetRect);
    AddMember("setpos", "pbc", "function", 2, SetPos);
}

LibraryClassEntry CControlClass() {
    return ControlClassEntry<TZel_CControl, TObj_CControl, NewPlainControl>("CControl", "CObject");
}

} // namespace velloc
