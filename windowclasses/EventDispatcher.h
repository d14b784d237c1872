// The dispatcher between native events and the script's handlers. A window
// class connects a control's native event to its descriptor's event table
// with ConnectEvent when a script assigns an event property; when the event
// happens, DispatchEvent looks up the control's entry and, if there is one,
// hands the handler text and the control's script object to the runtime's
// handler runner, which sets the interrupt mark and runs the text through
// the interpreter's re-entrant invocation (nested inside `wait`, a modal
// dialog or `sendmessage` when one is running).
//
// Native events and words: clicked() of a button, or a mouse press and
// release inside another control, is "click"; mouse press, release and move
// are "mousedown", "mouseup", "mousemove"; a key press and release
// "keydown", "keyup"; a text change of an edit control "change". Connecting
// "close" gives the window a close query: when it is asked to close, its
// handler runs first, and then the runtime's close answer (the script's
// "canclose") decides whether it closes; the query stays for the window's
// life, with a handler or without.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "windowclasses/EventTable.h"

namespace velloc {

class TZel_ObjectBase;

using HandlerRunner = std::function<void(const std::string& handler, TZel_ObjectBase* sender)>;

// Installed by the runtime before any script runs; tests install their own.
void SetHandlerRunner(HandlerRunner runner);

// Whether a window with a close query may close now (none installed: yes).
using CloseAnswer = std::function<bool()>;
void SetCloseAnswer(CloseAnswer answer);

// A window's close query: runs its "close" handler, then gives the close
// answer; true for a window without a close query. Windows ask it when
// they are asked to close, the main window from its own close handling.
bool AnswerCloseQuery(QWidget* window);

// Runs the handler the table holds for the control's event; false when it
// holds none (nothing happens then).
bool DispatchEvent(const TEventTable& table, QObject* control, EventWord word);

// Whether a handler is running (a control must not be deleted under it).
bool DispatchRunning();

// Takes a table that is going away out of every control connected to it:
// their events then find no handler.
void DisconnectTable(TEventTable& table);

// Makes the control's native event of that kind reach DispatchEvent with
// the table. Connecting the same control and word again changes nothing but
// the table. The control must have an identity (RegisterControl).
void ConnectEvent(QWidget* control, EventWord word, TEventTable& table);

} // namespace velloc
