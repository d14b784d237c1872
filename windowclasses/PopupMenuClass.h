// CPopupMenu: a context menu that the script fills with CMenuItem entries
// (MenuClasses.h) and pops up at the mouse or at a point of the screen. The
// call returns when the menu closes; a chosen entry's click handler has run
// by then, as an event.
#pragma once

#include <QMenu>
#include <QPointer>

#include "classlib/CObject.h"

namespace velloc {

class TZel_CPopupMenu : public TZel_Object {
  public:
    TZel_CPopupMenu();
};

class TObj_CPopupMenu : public TObj_CObject {
  public:
    explicit TObj_CPopupMenu(TZel_Object* descriptor);
    // Owned by the main window.
    QPointer<QMenu> menu;
};

// A new instance around a new native pop-up menu (or around menu when
// given, which then stays whose it was).
TObj_CPopupMenu* NewPopupMenu(TZel_Object* descriptor, QMenu* menu = nullptr);

LibraryClassEntry CPopupMenuClass();

} // namespace velloc
