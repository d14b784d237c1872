/*
 * Implements CPopupMenu over a QMenu parented to the main window, unless an existing menu is
 * handed in. Entries are added through the shared menu members. popup:0 shows the menu at the
 * cursor and popup:2 at given screen coordinates; both run QMenu::exec, so the call blocks until
 * the menu closes.
 */
#include "windowclasses/PopupMenuClass.h"

#include <QCursor>

#include "builtins/Commands.h"
#include "windowclasses/MainWindow.h"
#include "windowclasses/MenuClasses.h"
#include "windowclasses/ObjectArguments.h"
#include "windowclasses/WindowClass.h"

namespace velloc {

TObj_CPopupMenu::TObj_CPopupMenu(TZel_Object* descriptor) : TObj_CObject(descriptor) {}

TObj_CPopupMenu* NewPopupMenu(TZel_Object* descriptor, QMenu* menu) {
    auto* popup = NewWithObjectPeer<TObj_CPopupMenu>(descriptor);
    // A menu that is passed in is used as it is. A new one is parented to the main window, so it
    // outlives this object.
    popup->menu = menu ? menu : new QMenu(MainWindow());
    return popup;
}

namespace {

QMenu* ReceiverMenu(CallContext& c) {
    auto* popup = NativePart<TObj_CPopupMenu>(c, "CPopupMenu");
    return popup ? popup->menu.data() : nullptr;
}

void Create(CallContext& c, MemberResult& result) {
    EnterInstance(c.system, NewPopupMenu(c.owner), result);
}

// Shows the menu until it closes. The menu may be taken away by a handler
// that runs meanwhile; the pointer notices.
void Show(CallContext& c, const QPoint& at) {
    QPointer<QMenu> menu = ReceiverMenu(c);
    // An empty menu is not shown at all, so the call returns at once.
    if (!menu || menu->actions().isEmpty()) return;
    menu->exec(at);
}

void Popup0(CallContext& c, MemberResult&) {
    Show(c, QCursor::pos());
}

void Popup2(CallContext& c, MemberResult&) {
    int32_t y = 0, x = 0;
    // y comes off the stack before x.
    bool yOk = TakeInt(c, y, "CPopupMenu.Popup");
    if (!yOk) {
        // The other argument still leaves the main stack.
        Value ignored;
        c.interpreter.TakeArgument(ignored);
        return;
    }
    // When x fails after y succeeded, nothing is shown.
    if (!TakeInt(c, x, "CPopupMenu.Popup")) return;
    Show(c, QPoint(x, y));
}

} // namespace

TZel_CPopupMenu::TZel_CPopupMenu() {
    className = "CPopupMenu";
    AddMember("create", "pbc", "constructor", 0, Create);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMember("addmenu", "pbc", "function", 1, MenuAddMenu);
    AddMember("popup:0", "pbc", "function", 0, Popup0);
    AddMember("popup:2", "pbc", "function", 2, Popup2);
    AddMember("createmenu:0", "pbc", "function", 0, MenuCreateMenu0);
    AddMember("createmenu:1", "pbc", "function", 1, MenuCreateMenu1);
}

LibraryClassEntry CPopupMenuClass() {
    LibraryClassEntry entry = ObjectClassEntry<TZel_CPopupMenu, TObj_CPopupMenu>(
        "CPopupMenu", {"createmenu:0", "createmenu:1", "popup:0", "popup:2"});
    entry.makePeer = [](TZel_Object* descriptor) -> TZel_ObjectBase* { return NewPopupMenu(descriptor); };
    entry.knownToCompiler = false;
    return entry;
}

} // namespace velloc
