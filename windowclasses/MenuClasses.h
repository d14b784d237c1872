// The menu classes: CMenu (a menu bar that a form shows), CMenuItem (an
// entry of a menu bar or pop-up menu, with sub-entries and a click event) and
// CPopupMenu (PopupMenuClass.h). All three derive from CObject.
//
// Native objects: a menu bar is a QMenuBar, kept hidden on the main window
// (a form shows its entries); a menu item is a QAction, whose sub-entries are the
// actions of a QMenu attached to it when the first one is added; a pop-up
// menu is a QMenu. Menu bars and pop-up menus list their entries as their
// widget's actions, so one routine appends to any of them. The main window
// owns every one of them: freeing a script object leaves the native in place.
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <string_view>

#include "classlib/CObject.h"
#include "engine/CallContext.h"
#include "windowclasses/EventTable.h"

namespace velloc {

// A menu bar: the entries of a CMenu, kept hidden on the main window. A
// form shows them in a bar of its own (FormMenu.h), which follows every
// change of the entries; lastWindow is the window that shows them.
class TNativeMenuBar : public QMenuBar {
  public:
    explicit TNativeMenuBar(QWidget* owner);
    QPointer<QWidget> lastWindow;
    QPointer<QMenuBar> shownIn;
    // Makes shownIn list the same entries.
    void mirror();

  protected:
    void actionEvent(QActionEvent* event) override;
};

class TZel_CMenu : public TZel_Object {
  public:
    TZel_CMenu();
};

class TObj_CMenu : public TObj_CObject {
  public:
    explicit TObj_CMenu(TZel_Object* descriptor);
    // Null for a wrapper of a window without a menu (and once the main
    // window that owned the bar is gone).
    QPointer<TNativeMenuBar> bar;
};

class TZel_CMenuItem : public TZel_Object {
  public:
    TZel_CMenuItem();
    // The click handlers of all menu items.
    TEventTable events;
    // Each item's triggered() is connected once, with this as the context:
    // the connections end with the descriptor (and its table), while the
    // items live on with the main window.
    QObject clicks;
};

class TObj_CMenuItem : public TObj_CObject {
  public:
    explicit TObj_CMenuItem(TZel_Object* descriptor);
    ~TObj_CMenuItem() override;
    QPointer<QAction> action;
};

// A CMenu wrapper of a bar that someone else holds (none: a wrapper of a
// window without a menu, whose members do nothing).
TObj_CMenu* NewMenuWrapper(TZel_Object* descriptor, TNativeMenuBar* bar);

// A new CMenuItem instance (with its CObject peer) around a new native
// item. descriptor is the interpreter's CMenuItem descriptor.
TObj_CMenuItem* NewMenuItem(TZel_Object* descriptor);

// The members shared by the three menu classes, on the receiver's entries
// (a menu bar's top row, a pop-up menu's list, an item's sub-menu), which
// the class of the member's owner tells how to find.
//
// "addmenu": appends the CMenuItem given ("`CMenu.AddMenu`にはCMenuItemを
// 指定してください。" for another object).
void MenuAddMenu(CallContext& c, MemberResult& result);
// "createmenu:0", "createmenu:1": appends a new item (with the caption) and
// reports the new CMenuItem as made, free if unused.
void MenuCreateMenu0(CallContext& c, MemberResult& result);
void MenuCreateMenu1(CallContext& c, MemberResult& result);

// The profile entries.
LibraryClassEntry CMenuClass();
LibraryClassEntry CMenuItemClass();

} // namespace velloc
