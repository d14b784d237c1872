// A form's menu ("menu" of CForm, and of the main window through
// `mainform`). The window shows the entries of a CMenu's bar in a bar of its
// own across its top, as wide as the window; the window's top contents
// margin keeps docked controls below it. A menu shows on one window at a
// time: attaching it to another takes it off the first. Freeing a form
// frees only its own bar; the menu's entries stay with the main window.
#pragma once

#include "engine/CallContext.h"
#include "engine/ObjectModel.h"

class QWidget;

namespace velloc {

class TNativeMenuBar;

// The menu window shows, or null.
TNativeMenuBar* MenuBarOf(const QWidget* window);
// Shows menu on window, in place of the menu it showed, taking it off the
// window it was on.
void AttachMenuBar(QWidget* window, TNativeMenuBar* menu);

// The "menu" property of a form: reading gives a CMenu wrapper of the menu
// the window shows (without one when it shows none); writing takes a CMenu
// and attaches it ("`CForm.Menu`にはCMenuを指定してください。" for another
// object).
void FormMenuProperty(CallContext& c, MemberResult& result, QWidget* window);

} // namespace velloc
