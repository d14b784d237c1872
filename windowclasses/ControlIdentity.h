// Identities of native controls: the number a script sees as a control's
// "handle", that `sendmessage` names a window by, and that the event tables
// key their entries with. Identities are positive, below 2^31 (a window is
// read as a 32-bit integer), given out in order and never reused, so an event
// entry left behind by a freed control can never fire for a new one.
//
// The registry holds a weak reference: a control that is destroyed is
// forgotten (its identity finds nothing), and its number stays spent.
//
// Menu items are native objects without a window of their own (actions);
// they get identities from the same counter, so that their click entries
// share the event tables' keys, but they are not windows: FindControl does
// not give them to `sendmessage`.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>

namespace velloc {

class TZel_ObjectBase;

// Gives control a new identity (or returns the one it has). instance is the
// script object that stands for it (null for a window no script object
// wraps); the event dispatcher hands it to the handler as the sender.
int32_t RegisterControl(QObject* control, TZel_ObjectBase* instance = nullptr);
// The identity of control, 0 when it has none.
int32_t ControlIdentity(const QObject* control);
// The live window with this identity, or null (also for a menu item).
QWidget* FindControl(int32_t identity);
// The live native object with this identity, window or not, or null.
QObject* FindNativeObject(int32_t identity);
// The script object registered with the control, or null.
TZel_ObjectBase* ControlInstance(int32_t identity);
// Changes (or clears, with null) the script object of a registered control,
// as when the script object is freed before its control.
void SetControlInstance(int32_t identity, TZel_ObjectBase* instance);

} // namespace velloc
