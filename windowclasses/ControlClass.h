// CControl, the base of every visual class: one native control (a child of
// the main window) with position, size, visibility, enabled state, docking
// ("layout") and its identity as "handle".
//
// Every window class instance is a TObj_CControl (or derived) that holds its
// native control; its peers, made with it, stand for the classes above it
// (a CButton's peer is a CControl without control, whose peer is a CObject)
// so that the class test sees every class of the chain.
#pragma once

#include <QPointer>
#include <QWidget>

#include "classlib/ClassFramework.h"
#include "engine/RuntimeProfile.h"
#include "windowclasses/MainWindow.h"
#include "windowclasses/WindowClass.h"

namespace velloc {

class TZel_CControl : public TZel_WindowClass {
  public:
    TZel_CControl();
};

class TObj_CControl : public TZel_ObjectBase {
  public:
    explicit TObj_CControl(TZel_Object* descriptor) : TZel_ObjectBase(descriptor) {}
    ~TObj_CControl() override;
    TObj_CControl(const TObj_CControl&) = delete;
    TObj_CControl& operator=(const TObj_CControl&) = delete;

    QWidget* control() const { return control_.data(); }
    // Gives the instance its native control and the control its identity;
    // an owned control is deleted with the instance.
    void attach(QWidget* control, bool owned);

  private:
    QPointer<QWidget> control_;
    bool owned_ = false;
};

// Makes the peers of a new window class instance: one bare instance for
// each class above the instance's own, each the peer of the one below.
void AddAncestorPeers(TZel_ObjectBase* instance);

// A new instance of a window class: T over the descriptor, with the native
// control (owned) and the peers above it.
template <typename T> T* NewControlInstance(TZel_Object* descriptor, QWidget* control) {
    T* instance = new T(descriptor);
    instance->attach(control, true);
    AddAncestorPeers(instance);
    return instance;
}

// A new native control of type W on the main window, shown as a control is
// from the start (it appears with the window). Without a main window it
// stays a hidden widget of its own.
template <typename W> W* NewChildControl() {
    W* control = new W(MainWindow());
    if (control->parentWidget()) control->show();
    return control;
}

// The body of every event property ("onclick", "onclose", "onchange" ...):
// write-only; stores the handler text in the owning class's event table
// under the native control of the receiver's part of that class and
// connects the control's event. The event word is the member's name
// without "on".
void EventMember(CallContext& c, MemberResult& result);
// Adds the click and mouse event members shared by the window classes.
void AddMouseEvents(TZel_Object& descriptor);

// Sets a control's rectangle: a window with a fixed border keeps the new
// size as its fixed size; a docked control's parent docks again.
void SetControlRect(QWidget* control, int left, int top, int width, int height);

// The standard constructor of a window class: a new Instance over a new
// native control from MakeControl, entered into the instance table.
template <typename Instance, QWidget* (*MakeControl)()>
void CreateControl(CallContext& c, MemberResult& result);

// The profile entry of a window class: its descriptor, and for a script
// class derived from it a peer made as the constructor makes an instance.
template <typename Descriptor, typename Instance, QWidget* (*MakeControl)()>
LibraryClassEntry ControlClassEntry(const char* name, const char* parent) {
    return LibraryClassEntry{name,
                             parent,
                             [] { return std::unique_ptr<TZel_Object>(std::make_unique<Descriptor>()); },
                             [](TZel_Object* descriptor) -> TZel_ObjectBase* {
                                 return NewControlInstance<Instance>(descriptor, MakeControl());
                             },
                             {}};
}

LibraryClassEntry CControlClass();

template <typename Instance, QWidget* (*MakeControl)()>
void CreateControl(CallContext& c, MemberResult& result) {
    EnterInstance(c.system, NewControlInstance<Instance>(c.owner, MakeControl()), result);
}

} // namespace velloc
