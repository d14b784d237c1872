/*
 * Routes native widget events to script handler text. ConnectEvent attaches one EventRelay per
 * control and records the table that serves each event word. The relay's event filter, and Qt
 * signals for buttons and edits, call DispatchEvent. DispatchEvent finds the handler by the
 * control's identity and hands it to the installed runner. A close on a window other than the main
 * one goes through AnswerCloseQuery, which can refuse it, and a depth counter tells
 * DispatchRunning whether a handler is running.
 */
#include "windowclasses/EventDispatcher.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <map>
#include <set>

#include "windowclasses/ControlIdentity.h"
#include "windowclasses/MainWindow.h"

namespace velloc {

namespace {

HandlerRunner& runner() {
    static HandlerRunner r;
    return r;
}

CloseAnswer& closeAnswer() {
    static CloseAnswer a;
    return a;
}

class EventRelay;

// Every relay alive, so that a table that goes can be taken out of them.
std::set<EventRelay*>& relays() {
    static std::set<EventRelay*> all;
    return all;
}

int& dispatchDepth() {
    static int depth = 0;
    return depth;
}

// One per control with connected events: the table for each word, and the
// event filter that turns mouse and key events into dispatches. A scroll
// area (a memo) takes the mouse on its viewport, which is watched as well.
class EventRelay : public QObject {
  public:
    // The relay is parented to the control, so it is destroyed with it, and that destruction takes
    // the control's entries out of the tables.
    explicit EventRelay(QWidget* control) : QObject(control), control_(control) {
        control->installEventFilter(this);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
            viewport_ = area->viewport();
            viewport_->installEventFilter(this);
        }
        relays().insert(this);
    }
    // The control is being freed: its entries leave the tables.
    ~EventRelay() override {
        relays().erase(this);
        if (identity == 0) return;
        for (auto& [word, table] : tables) table->forget(identity);
    }

    std::map<EventWord, TEventTable*> tables;
    int32_t identity = 0;
    // Set for buttons, whose clicks arrive through the clicked signal. The filter then skips its
    // own Click, so one click never runs the handler twice.
    bool clickBySignal = false;
    bool closeQuery = false;

    void dispatch(EventWord word) {
        auto it = tables.find(word);
        if (it != tables.end()) DispatchEvent(*it->second, control_, word);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != control_ && (!viewport_ || watched != viewport_)) return false;
        auto* area = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            pressedInside_ = true;
            dispatch(EventWord::MouseDown);
            break;
        case QEvent::MouseButtonRelease: {
            // The control may be gone once a handler has run.
            QPointer<QWidget> alive(control_);
            // A click needs the press to start here and the release to land inside. Pressing a
            // control, dragging off and releasing gives MouseUp but no Click.
            bool inside = pressedInside_ &&
                          area->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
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
        case QEvent::Close:
            // The main window asks from its own close handling (which an
            // ending program passes by).
            if (watched != control_ || control_ == MainWindow()) break;
            if (!AnswerCloseQuery(control_)) {
                event->ignore();
                // Returning true with the event ignored keeps the window open. Returning false
                // everywhere else lets the control handle each event as usual.
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

  private:
    QWidget* control_;
    QWidget* viewport_ = nullptr;
    bool pressedInside_ = false;
};

EventRelay* relayOf(QWidget* control) {
    // Reuses a relay already among the control's children, so a control never gets a second
    // filter.
    for (QObject* child : control->children())
        if (auto* relay = dynamic_cast<EventRelay*>(child)) return relay;
    return new EventRelay(control);
}

} // namespace

void SetHandlerRunner(HandlerRunner r) {
    runner() = std::move(r);
}

void SetCloseAnswer(CloseAnswer answer) {
    closeAnswer() = std::move(answer);
}

bool DispatchEvent(const TEventTable& table, QObject* control, EventWord word) {
    int32_t identity = ControlIdentity(control);
    const std::string* handler = table.find(identity, word);
    // When this control has no handler for the word, or no runner is installed, nothing runs and
    // the caller sees false.
    if (!handler || !runner()) return false;
    // The handler may assign the same property again: run a copy.
    std::string code = *handler;
    // A counter rather than a flag, so nested dispatches from inside a handler keep
    // DispatchRunning true until the outermost one returns.
    ++dispatchDepth();
    runner()(code, ControlInstance(identity));
    --dispatchDepth();
    return true;
}

bool AnswerCloseQuery(QWidget* window) {
    EventRelay* relay = nullptr;
    for (QObject* child : window ? window->children() : QObjectList())
        if ((relay = dynamic_cast<EventRelay*>(child))) break;
    if (!relay || !relay->closeQuery) return true;
    QPointer<QWidget> alive(window);
    relay->dispatch(EventWord::Close);
    // If the handler destroyed the window, the close goes ahead. Otherwise the installed answer
    // decides, and with none the close is allowed.
    return !alive || !closeAnswer() || closeAnswer()();
}

bool DispatchRunning() {
    return dispatchDepth() > 0;
}

void DisconnectTable(TEventTable& table) {
    for (EventRelay* relay : relays())
        std::erase_if(relay->tables, [&](const auto& entry) { return entry.second == &table; });
}

void ConnectEvent(QWidget* control, EventWord word, TEventTable& table) {
    if (!control) return;
    EventRelay* relay = relayOf(control);
    relay->identity = ControlIdentity(control);
    bool fresh = relay->tables.find(word) == relay->tables.end();
    relay->tables[word] = &table;
    // Signals and tracking are set up only the first time a word is connected; connecting again
    // would run the handler once per connection.
    if (!fresh) return;
    switch (word) {
    case EventWord::Click:
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            relay->clickBySignal = true;
            QObject::connect(button, &QAbstractButton::clicked, relay,
                             [relay] { relay->dispatch(EventWord::Click); });
        }
        break;
    case EventWord::Close:
        relay->closeQuery = true;
        break;
    case EventWord::MouseMove:
        // Mouse tracking makes move events arrive with no button held. A memo needs it on its
        // viewport too, where its mouse events land.
        control->setMouseTracking(true);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
            area->viewport()->setMouseTracking(true);
        break;
    case EventWord::Change:
        // Only these three edit types report Change; other controls store the handler but never
        // dispatch it.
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
