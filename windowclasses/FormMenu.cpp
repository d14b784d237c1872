/*
 * Gives each window at most one MenuBarKeeper, a child object found by scanning the window's
 * children. The keeper owns a hidden QMenuBar, mirrors the attached menu's entries into it and
 * keeps the bar as wide as the window and the window's top margin equal to the bar's height.
 * AttachMenuBar uses the menu's lastWindow to take it off the window it showed on before showing
 * it on the new one.
 */
#include "windowclasses/FormMenu.h"

#include <QEvent>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

#include "classlib/ClassFramework.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"
#include "windowclasses/Layout.h"
#include "windowclasses/MenuClasses.h"
#include "windowclasses/ObjectArguments.h"
#include "windowclasses/ObjectProperty.h"
#include "windowclasses/WindowClass.h"

namespace velloc {

namespace {

// A window's own bar across its top, showing the entries of the attached
// menu, kept as wide as the window.
class MenuBarKeeper : public QObject {
  public:
    // Keeper and bar are children of the window, so Qt deletes them with it; the filter lets the
    // keeper see the window's resizes.
    explicit MenuBarKeeper(QWidget* window) : QObject(window), window_(window), shown_(new QMenuBar(window)) {
        shown_->hide();
        window->installEventFilter(this);
    }

    // A QPointer, so it turns null if the menu object is destroyed and MenuBarOf then gives null.
    QPointer<TNativeMenuBar> menu;

    void show(TNativeMenuBar* shownMenu) {
        menu = shownMenu;
        if (menu) {
            // shownIn is set before mirror so that mirror fills this window's bar.
            menu->shownIn = shown_;
            menu->mirror();
        } else {
            for (QAction* entry : shown_->actions()) shown_->removeAction(entry);
        }
        shown_->setVisible(menu);
        place();
    }

    void place() {
        // Without a menu the height is 0, so the top margin returns to 0 and docked controls move
        // back up.
        int height = menu ? shown_->sizeHint().height() : 0;
        shown_->setGeometry(0, 0, window_->width(), height);
        QMargins margins = window_->contentsMargins();
        // A resize that keeps the bar's height only widens the bar and skips the redock.
        if (margins.top() == height) return;
        margins.setTop(height);
        window_->setContentsMargins(margins);
        Redock(window_);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Always returns false so the resize still reaches the window itself.
        if (watched == window_ && event->type() == QEvent::Resize) place();
        return false;
    }

  private:
    QWidget* window_;
    QMenuBar* shown_;
};

MenuBarKeeper* keeperOf(const QWidget* window) {
    for (QObject* child : window->children())
        if (auto* keeper = dynamic_cast<MenuBarKeeper*>(child)) return keeper;
    return nullptr;
}

} // namespace

TNativeMenuBar* MenuBarOf(const QWidget* window) {
    MenuBarKeeper* keeper = window ? keeperOf(window) : nullptr;
    return keeper ? keeper->menu.data() : nullptr;
}

void AttachMenuBar(QWidget* window, TNativeMenuBar* menu) {
    if (!window || !menu) return;
    // The old window is cleared only while its keeper still shows this menu; if another menu has
    // replaced it there, it stays.
    if (QWidget* last = menu->lastWindow; last && last != window)
        if (MenuBarKeeper* keeper = keeperOf(last); keeper && keeper->menu == menu) keeper->show(nullptr);
    MenuBarKeeper* keeper = keeperOf(window);
    // A keeper is made lazily on a window's first attach.
    if (!keeper) keeper = new MenuBarKeeper(window);
    keeper->show(menu);
    menu->lastWindow = window;
}

void FormMenuProperty(CallContext& c, MemberResult& result, QWidget* window) {
    if (!IsWrite(c)) {
        TZel_Object* menuClass = c.interpreter.classes().findClass("CMenu");
        if (!menuClass) return;
        ReturnWrapper(c, result, NewMenuWrapper(menuClass, MenuBarOf(window)));
        return;
    }
    auto* menu = TakeObjectArgument<TObj_CMenu>(c, "CForm.Menu", "CMenu",
                                                SJIS("`CForm.Menu`にはCMenuを指定してください。"));
    c.frame.propertySet = false;
    if (!menu) return;
    AttachMenuBar(window, menu->bar);
    Assigned(result);
}

} // namespace velloc
