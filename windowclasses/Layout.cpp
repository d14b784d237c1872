/*
 * Implements docking with one DockArea object per parent widget. The area is found by its object
 * name among the parent's direct children and made on first docking; as the parent's child
 * QObject, it goes away with the parent. A control's alignment lives on the control as a dynamic
 * property, so AlignOf works without any area. SetAlign docks or undocks and lays out, and the
 * area's event filter lays out again when the parent resizes or a docked control is shown or
 * hidden.
 */
#include "windowclasses/Layout.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace velloc {

namespace {

// The Align is stored as its int; a control that was never given one has no such property and
// reads as None.
constexpr char kAlignProperty[] = "vellocAlign";

// The docked controls of one parent, in docking order; it watches the parent
// for resizing and the controls for showing and hiding.
class DockArea : public QObject {
  public:
    explicit DockArea(QWidget* parent) : QObject(parent), parent_(parent) {
        setObjectName("vellocDockArea");
        parent->installEventFilter(this);
    }

    void dock(QWidget* control) {
        // Docking a control twice keeps its first place in the order.
        for (const auto& c : controls_)
            if (c == control) return;
        controls_.emplace_back(control);
        control->installEventFilter(this);
    }

    void undock(QWidget* control) {
        // Also drops controls that have already been destroyed.
        std::erase_if(controls_, [&](const QPointer<QWidget>& c) { return !c || c == control; });
        control->removeEventFilter(this);
    }

    void layOut() {
        // busy_ drops a layout started from within a running one, such as one raised by events
        // that its own setGeometry calls cause.
        if (busy_) return;
        busy_ = true;
        std::erase_if(controls_, [](const QPointer<QWidget>& c) { return !c; });
        QRect free = parent_->contentsRect();
        // For a 200x100 contents rect: a top control of height 20 gets (0,0,200,20); a bottom one
        // of height 10 gets y = 99+1-10 = 90; a left one of width 30 gets (0,20,30,70); and a
        // client control gets (30,20,170,70).
        for (Align side : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
            for (const auto& control : controls_) {
                // Alignment is read again on each pass, so a control re-aligned since docking is
                // placed with its new side.
                if (AlignOf(control) != side || control->isHidden()) continue;
                QRect r;
                switch (side) {
                case Align::Top:
                    r = QRect(free.left(), free.top(), free.width(), control->height());
                    free.setTop(free.top() + r.height());
                    break;
                case Align::Bottom:
                    r = QRect(free.left(), free.bottom() + 1 - control->height(), free.width(),
                              control->height());
                    free.setBottom(free.bottom() - r.height());
                    break;
                case Align::Left:
                    r = QRect(free.left(), free.top(), control->width(), free.height());
                    free.setLeft(free.left() + r.width());
                    break;
                case Align::Right:
                    r = QRect(free.right() + 1 - control->width(), free.top(), control->width(),
                              free.height());
                    free.setRight(free.right() - r.width());
                    break;
                default:
                    r = free;
                    break;
                }
                // A rectangle that is still empty after normalizing, such as a zero-width one when
                // the free area is used up, is placed as 0x0 at its top left.
                control->setGeometry(r.normalized().isValid() ? r : QRect(r.topLeft(), QSize(0, 0)));
            }
        }
        busy_ = false;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QEvent::Type type = event->type();
        // Only resizes of the parent and show or hide of watched controls lay out again. Returning
        // false lets every event go on to its target.
        if ((watched == parent_ && type == QEvent::Resize) ||
            (watched != parent_ && (type == QEvent::ShowToParent || type == QEvent::HideToParent)))
            layOut();
        return false;
    }

  private:
    QWidget* parent_;
    std::vector<QPointer<QWidget>> controls_;
    bool busy_ = false;
};

DockArea* areaOf(QWidget* parent, bool make) {
    // Only a direct child counts, so a nested widget's own area is never mistaken for the
    // parent's.
    if (auto* area = parent->findChild<DockArea*>("vellocDockArea", Qt::FindDirectChildrenOnly)) return area;
    return make ? new DockArea(parent) : nullptr;
}

} // namespace

Align ReadAlign(std::string_view lowered) {
    if (lowered == "top") return Align::Top;
    if (lowered == "bottom") return Align::Bottom;
    if (lowered == "left") return Align::Left;
    if (lowered == "right") return Align::Right;
    if (lowered == "client") return Align::Client;
    return Align::None;
}

const char* AlignName(Align align) {
    switch (align) {
    case Align::Top:
        return "Top";
    case Align::Bottom:
        return "Bottom";
    case Align::Left:
        return "Left";
    case Align::Right:
        return "Right";
    case Align::Client:
        return "Client";
    default:
        return "None";
    }
}

Align AlignOf(const QWidget* control) {
    // A null control or one without the property gives None.
    QVariant v = control ? control->property(kAlignProperty) : QVariant();
    return v.isValid() ? static_cast<Align>(v.toInt()) : Align::None;
}

void SetAlign(QWidget* control, Align align) {
    if (!control) return;
    control->setProperty(kAlignProperty, static_cast<int>(align));
    // A top-level window has nothing to dock in, even when it has a parentWidget.
    QWidget* parent = control->isWindow() ? nullptr : control->parentWidget();
    if (!parent) return;
    if (align == Align::None) {
        if (DockArea* area = areaOf(parent, false)) area->undock(control);
        // The remaining docked controls are laid out again to take up the room it left.
        Redock(parent);
        return;
    }
    DockArea* area = areaOf(parent, true);
    area->dock(control);
    area->layOut();
}

void Redock(QWidget* parent) {
    if (!parent) return;
    if (DockArea* area = areaOf(parent, false)) area->layOut();
}

} // namespace velloc
