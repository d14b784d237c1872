#include "windowclasses/EventDispatcher.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <map>

#include "windowclasses/ControlIdentity.h"

namespace velloc {

namespace {

HandlerRunner& runner() {
    static HandlerRunner r;
    return r;
}

// One per control with connected events: the table for each word, and the
// event filter that turns mouse and key events into dispatches.
class EventRelay : public QObject {
  public:
    explicit EventRelay(QWidget* control) : QObject(control), control_(control) {
        control->installEventFilter(this);
    }

    std::map<EventWord, const TEventTable*> tables;
    bool clickBySignal = false;

    void dispatch(EventWord word) {
        auto it = tables.find(word);
        if (it != tables.end()) DispatchEvent(*it->second, control_, word);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != control_) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            pressedInside_ = true;
            dispatch(EventWord::MouseDown);
            break;
        case QEvent::MouseButtonRelease: {
            // The control may be gone once a handler has run.
            QPointer<QWidget> alive(control_);
            bool inside = pressedInside_ &&
                          control_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
            pressedInside_ = false;
            dispatch(EventWord::MouseUp);
            if (alive && inside && !clickBySignal) dispatch(EventWord::Click);
            break;
        }
        case QEvent::MouseMove:
            dispatch(EventWord::MouseMove);
            break;
        case QEvent::KeyPress:
            dispatch(EventWord::KeyDown);
            break;
        case QEvent::KeyRelease:
            dispatch(EventWord::KeyUp);
            break;
        default:
            break;
        }
        return false;
    }

  private:
    QWidget* control_;
    bool pressedInside_ = false;
};

EventRelay* relayOf(QWidget* control) {
    for (QObject* child : control->children())
        if (auto* relay = dynamic_cast<EventRelay*>(child)) return relay;
    return new EventRelay(control);
}

} // namespace

void SetHandlerRunner(HandlerRunner r) {
    runner() = std::move(r);
}

bool DispatchEvent(const TEventTable& table, QObject* control, EventWord word) {
    int32_t identity = ControlIdentity(control);
    const std::string* handler = table.find(identity, word);
    if (!handler || !runner()) return false;
    // The handler may assign the same property again: run a copy.
    std::string code = *handler;
    runner()(code, ControlInstance(identity));
    return true;
}

void ConnectEvent(QWidget* control, EventWord word, const TEventTable& table) {
    if (!control) return;
    EventRelay* relay = relayOf(control);
    bool fresh = relay->tables.find(word) == relay->tables.end();
    relay->tables[word] = &table;
    if (!fresh) return;
    switch (word) {
    case EventWord::Click:
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            relay->clickBySignal = true;
            QObject::connect(button, &QAbstractButton::clicked, relay,
                             [relay] { relay->dispatch(EventWord::Click); });
        }
        break;
    case EventWord::MouseMove:
        control->setMouseTracking(true);
        break;
    case EventWord::Change:
        if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
            QObject::connect(edit, &QPlainTextEdit::textChanged, relay,
                             [relay] { relay->dispatch(EventWord::Change); });
        else if (auto* rich = qobject_cast<QTextEdit*>(control))
            QObject::connect(rich, &QTextEdit::textChanged, relay,
                             [relay] { relay->dispatch(EventWord::Change); });
        else if (auto* line = qobject_cast<QLineEdit*>(control))
            QObject::connect(line, &QLineEdit::textChanged, relay,
                             [relay] { relay->dispatch(EventWord::Change); });
        break;
    default:
        break;
    }
}

} // namespace velloc
