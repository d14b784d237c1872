// Identities of native controls: the number a script sees as a control's
// "handle", that `sendmessage` names a window by, and that the event tables
// key their entries with. Identities are positive, below 2^31 (a window is
// read as a 32-bit integer), given out in order and never reused, so an event
// entry left behind by a freed control can never fire for a new one.
//
// The registry holds a weak reference: a control that is destroyed is
// forgotten (its identity finds nothing), and its number stays spent.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>

namespace velloc {

class TZel_ObjectBase;

// Gives control a new identity (or returns the one it has). instance is the
// script object that stands for it (null for a window no script object
// wraps); the event dispatcher hands it to the handler as the sender.
int32_t RegisterControl(QWidget* control, TZel_ObjectBase* instance = nullptr);
// The identity of control, 0 when it has none.
int32_t ControlIdentity(const QWidget* control);
// The live control with this identity, or null.
QWidget* FindControl(int32_t identity);
// The script object registered with the control, or null.
TZel_ObjectBase* ControlInstance(int32_t identity);
// Changes (or clears, with null) the script object of a registered control,
// as when the script object is freed before its control.
void SetControlInstance(int32_t identity, TZel_ObjectBase* instance);

} // namespace velloc
