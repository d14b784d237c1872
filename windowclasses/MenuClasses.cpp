/*
 * Builds the CMenu and CMenuItem classes over Qt menu objects parented to the main window: a
 * hidden TNativeMenuBar for each menu, a QAction for each item, and a QMenu made under an item
 * only when it gets sub-entries. The shared members first find the receiver from the owner's class
 * name and then append actions to its list. AddMenu refuses an item that would end up inside
 * itself. Item clicks go through the CMenuItem descriptor's event table, keyed by the action's
 * control identity, with one triggered() connection per action and descriptor.
 */
#include "windowclasses/MenuClasses.h"

#include <vector>

#include "builtins/Commands.h"
#include "platform/Encoding.h"
#include "windowclasses/ControlIdentity.h"
#include "windowclasses/EventDispatcher.h"
#include "windowclasses/MainWindow.h"
#include "windowclasses/ObjectArguments.h"
#include "windowclasses/PopupMenuClass.h"
#include "windowclasses/WindowClass.h"
#include "windowclasses/WindowText.h"

namespace velloc {

TNativeMenuBar::TNativeMenuBar(QWidget* owner) : QMenuBar(owner) {
    // The bar is hidden from the start; its entries reach the screen only through shownIn.
    hide();
}

void TNativeMenuBar::mirror() {
    if (!shownIn) return;
    // Clears shownIn and then adds this bar's whole action list in order, so shownIn ends with
    // exactly these entries. The QAction objects are shared between the two bars, not copied.
    for (QAction* entry : shownIn->actions()) shownIn->removeAction(entry);
    shownIn->addActions(actions());
}

void TNativeMenuBar::actionEvent(QActionEvent* event) {
    // Qt calls this for each action added, changed or removed, after the base class has handled
    // it. Mirroring here keeps shownIn in step.
    QMenuBar::actionEvent(event);
    mirror();
}

TObj_CMenu::TObj_CMenu(TZel_Object* descriptor) : TObj_CObject(descriptor) {}

TObj_CMenuItem::TObj_CMenuItem(TZel_Object* descriptor) : TObj_CObject(descriptor) {}

TObj_CMenuItem::~TObj_CMenuItem() {
    // The native item stays; its clicks no longer name this object.
    int32_t identity = ControlIdentity(action.data());
    // The registration is cleared only while it still points at this object, so an identity that
    // now leads to another instance is left alone.
    if (identity && ControlInstance(identity) == this) SetControlInstance(identity, nullptr);
}

TObj_CMenu* NewMenuWrapper(TZel_Object* descriptor, TNativeMenuBar* bar) {
    auto* menu = NewWithObjectPeer<TObj_CMenu>(descriptor);
    menu->bar = bar;
    return menu;
}

TObj_CMenuItem* NewMenuItem(TZel_Object* descriptor) {
    auto* item = NewWithObjectPeer<TObj_CMenuItem>(descriptor);
    // The action is parented to the main window, so it outlives this object. Registering it with
    // the item is what lets the destructor find the item again from the action's identity.
    item->action = new QAction(MainWindow());
    RegisterControl(item->action, item);
    return item;
}

namespace {

// The sub-menu of an item, made when its first sub-entry comes.
QMenu* SubEntries(QAction* item) {
    QMenu* menu = item->menu<QMenu*>();
    if (!menu) {
        menu = new QMenu(MainWindow());
        item->setMenu(menu);
    }
    return menu;
}

// Where a menu member adds entries: the receiver's bar or pop-up menu, or
// its item (whose sub-menu is made only when an entry is really added).
struct MenuReceiver {
    QWidget* list = nullptr;
    QAction* item = nullptr;
    // Calling entries() on an item receiver creates that item's sub-menu, so it is called only
    // once an entry is really being added.
    QWidget* entries() const { return item ? SubEntries(item) : list; }
    bool found() const { return list || item; }
};

MenuReceiver FindReceiver(CallContext& c) {
    MenuReceiver r;
    const std::string& className = c.owner->className;
    if (className == "CMenu") {
        if (auto* menu = NativePart<TObj_CMenu>(c, className)) r.list = menu->bar;
    } else if (className == "CPopupMenu") {
        if (auto* popup = NativePart<TObj_CPopupMenu>(c, className)) r.list = popup->menu;
    } else if (auto* item = NativePart<TObj_CMenuItem>(c, className)) {
        r.item = item->action;
    }
    return r;
}

// Takes the "addmenu" argument: a CMenuItem with its native item, or null
// after a report.
QAction* TakeMenuItemArgument(CallContext& c) {
    std::string displayName = c.owner->className + ".AddMenu";
    std::string message = FormatMessage(SJIS("`%s`にはCMenuItemを指定してください。"), {displayName});
    auto* item = TakeObjectArgument<TObj_CMenuItem>(c, displayName, "CMenuItem", message);
    // The same message covers an item whose action is gone. In that case TakeObjectArgument
    // succeeded, so the report has to be made here.
    if (item && !item->action) c.interpreter.ReportError(message);
    return item ? item->action.data() : nullptr;
}

// Whether target is item or one of the entries below it.
bool Reaches(QAction* item, QAction* target, std::vector<QAction*>& seen) {
    if (item == target) return true;
    // The seen list stops the depth-first walk at an action already visited, so shared or cyclic
    // sub-menus still end. For example, if A's sub-menu holds B, Reaches(A, B) is true, and adding
    // A to B is refused.
    for (QAction* known : seen)
        if (known == item) return false;
    seen.push_back(item);
    if (QMenu* menu = item->menu<QMenu*>())
        for (QAction* entry : menu->actions())
            if (Reaches(entry, target, seen)) return true;
    return false;
}

void CreateMenuEntry(CallContext& c, MemberResult& result, bool withCaption) {
    Value caption;
    // The caption is taken first, so the argument leaves the main stack even when no receiver is
    // found.
    if (withCaption && !c.interpreter.TakeArgument(caption)) return;
    MenuReceiver receiver = FindReceiver(c);
    TZel_Object* descriptor = c.interpreter.classes().findClass("CMenuItem");
    // With no receiver, or no registered CMenuItem class, nothing is made and result is left
    // untouched.
    if (!receiver.found() || !descriptor) return;
    TObj_CMenuItem* item = NewMenuItem(descriptor);
    if (withCaption) item->action->setText(ToQt(caption.str()));
    receiver.entries()->addAction(item->action);
    // The item is entered with the same flag ReturnWrapper uses, so an unused result is freed. Its
    // action stays in the list either way.
    EnterInstance(c.system, item, result, true);
}

// --- CMenu ---------------------------------------------------------------

TObj_CMenu* NewMenu(TZel_Object* descriptor) {
    auto* menu = NewWithObjectPeer<TObj_CMenu>(descriptor);
    // Unlike NewMenuWrapper, each new CMenu gets its own hidden bar on the main window.
    menu->bar = new TNativeMenuBar(MainWindow());
    return menu;
}

void MenuCreate(CallContext& c, MemberResult& result) {
    EnterInstance(c.system, NewMenu(c.owner), result);
}

// --- CMenuItem -----------------------------------------------------------

constexpr char kClickConnected[] = "vellocClickConnected";

QAction* ReceiverItem(CallContext& c) {
    auto* item = NativePart<TObj_CMenuItem>(c, "CMenuItem");
    return item ? item->action.data() : nullptr;
}

void ItemCreate(CallContext& c, MemberResult& result) {
    EnterInstance(c.system, NewMenuItem(c.owner), result);
}

void ItemText(CallContext& c, MemberResult& result) {
    if (c.frame.propertySet) {
        Value text;
        if (!c.interpreter.TakeArgument(text)) return;
        // propertySet is cleared once the value is taken. The text is set only if the action still
        // exists, but the assignment is reported either way.
        c.frame.propertySet = false;
        if (QAction* item = ReceiverItem(c)) item->setText(ToQt(text.str()));
        result.code = MemberResult::PropertyAssigned;
        return;
    }
    if (QAction* item = ReceiverItem(c)) SetResult(c, Value(FromQt(item->text())));
}

void ItemOnClick(CallContext& c, MemberResult& result) {
    if (!c.frame.propertySet) {
        // Reading the handler is not supported; only assignment is.
        result.code = MemberResult::WriteOnly;
        return;
    }
    Value handler;
    if (!c.interpreter.TakeArgument(handler)) return;
    c.frame.propertySet = false;
    auto* item = NativePart<TObj_CMenuItem>(c, "CMenuItem");
    if (!item) return;
    result.code = MemberResult::PropertyAssigned;
    if (!item->action) return;
    auto* descriptor = static_cast<TZel_CMenuItem*>(item->descriptor());
    QAction* action = item->action;
    // The handler text is stored in the descriptor's table under the action's identity, which
    // registers the action if it is not already registered.
    descriptor->events.set(RegisterControl(action), EventWord::Click, handler.str());
    // Connected once for this descriptor (an item outlives an interpreter).
    const auto connectedFor = reinterpret_cast<quintptr>(descriptor);
    // The descriptor address stored on the action shows whether this descriptor has already
    // connected. A second connect would run the handler twice per click, while a new descriptor
    // does connect again.
    if (action->property(kClickConnected).value<quintptr>() == connectedFor) return;
    action->setProperty(kClickConnected, QVariant::fromValue(connectedFor));
    // Using descriptor->clicks as the context makes Qt drop both connections when the descriptor
    // is destroyed, so neither lambda ever runs against a dead descriptor.
    QObject::connect(action, &QAction::triggered, &descriptor->clicks,
                     [descriptor, action] { DispatchEvent(descriptor->events, action, EventWord::Click); });
    // A freed item's entry goes with it.
    QObject::connect(
        action, &QObject::destroyed, &descriptor->clicks,
        [descriptor, identity = ControlIdentity(action)] { descriptor->events.forget(identity); });
}

} // namespace

void MenuAddMenu(CallContext& c, MemberResult&) {
    QAction* item = TakeMenuItemArgument(c);
    if (!item) return;
    MenuReceiver receiver = FindReceiver(c);
    if (!receiver.found()) return;
    // An item inside itself would open itself as its own sub-menu without end.
    std::vector<QAction*> seen;
    // Only an item receiver can form a loop, because a bar or a pop-up list is never itself an
    // entry.
    if (receiver.item && Reaches(item, receiver.item, seen)) {
        c.interpreter.ReportError(SJIS("`CMenuItem.AddMenu`:メニュー項目をそれ自身の中には追加できません。"));
        return;
    }
    // The same QAction may sit in several lists at once; Qt does not list an action twice in one
    // widget.
    receiver.entries()->addAction(item);
}

void MenuCreateMenu0(CallContext& c, MemberResult& result) {
    CreateMenuEntry(c, result, false);
}

void MenuCreateMenu1(CallContext& c, MemberResult& result) {
    CreateMenuEntry(c, result, true);
}

TZel_CMenu::TZel_CMenu() {
    className = "CMenu";
    AddMember("create", "pbc", "constructor", 0, MenuCreate);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMember("addmenu", "pbc", "function", 1, MenuAddMenu);
    // Each overload is a separate name that carries its argument count.
    AddMember("createmenu:0", "pbc", "function", 0, MenuCreateMenu0);
    AddMember("createmenu:1", "pbc", "function", 1, MenuCreateMenu1);
}

TZel_CMenuItem::TZel_CMenuItem() {
    className = "CMenuItem";
    AddMember("create", "pbc", "constructor", 0, ItemCreate);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMember("onclick", "pbc", "property", 0, ItemOnClick);
    AddMember("addmenu", "pbc", "function", 1, MenuAddMenu);
    AddMember("text", "pbc", "property", 0, ItemText);
    AddMember("createmenu:0", "pbc", "function", 0, MenuCreateMenu0);
    AddMember("createmenu:1", "pbc", "function", 1, MenuCreateMenu1);
}

LibraryClassEntry CMenuClass() {
    LibraryClassEntry entry =
        ObjectClassEntry<TZel_CMenu, TObj_CMenu>("CMenu", {"createmenu:0", "createmenu:1"});
    // A peer made for CMenu gets a fresh hidden bar, just as create does.
    entry.makePeer = [](TZel_Object* descriptor) -> TZel_ObjectBase* { return NewMenu(descriptor); };
    return entry;
}

LibraryClassEntry CMenuItemClass() {
    LibraryClassEntry entry =
        ObjectClassEntry<TZel_CMenuItem, TObj_CMenuItem>("CMenuItem", {"createmenu:0", "createmenu:1"});
    entry.makePeer = [](TZel_Object* descriptor) -> TZel_ObjectBase* { return NewMenuItem(descriptor); };
    return entry;
}

} // namespace velloc
