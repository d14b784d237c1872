/*
 * Carries out sendmessage on widgets of this process, found by their control identity.
 * SendWindowMessage picks the action by message number. Text reads and writes go through textOf
 * and setTextOf. These pick the first matching widget type (button, line edit, plain text edit,
 * rich text edit, label) and otherwise use the window title. The mouse messages are built by
 * sendMouse and delivered synchronously with sendEvent.
 */
#include "runtime-window/WindowMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <cstdlib>

#include "windowclasses/WindowText.h"
#include "windowclasses/ControlIdentity.h"
#include "windowclasses/WindowText.h"

namespace velloc {

namespace {

QString textOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    // Any other widget, such as a top-level window, gives its caption.
    return w->windowTitle();
}

void setTextOf(QWidget* w, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else
        w->setWindowTitle(text);
}

void sendMouse(QWidget* w, QEvent::Type type, const std::string& lparam) {
    long long packed = std::strtoll(lparam.c_str(), nullptr, 10);
    // Each coordinate is a signed 16-bit word, so lparam "1310730" gives x 10 and y 20, and a low
    // word of 0xFFFF gives x -1.
    QPointF local(static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>((packed >> 16) & 0xFFFF));
    // A press reports the left button held; a release reports none held, because the button has
    // just gone up.
    Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, local, w->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

int64_t SendWindowMessage(int32_t window, int32_t message, int64_t, const std::string& lparam) {
    // Non-positive identities are never looked up and, like unknown ones, give 0.
    QWidget* w = window > 0 ? FindControl(window) : nullptr;
    if (!w) return 0;
    switch (message) {
    case kWM_CLOSE:
        w->close();
        return 0;
    case kWM_SETTEXT:
        setTextOf(w, ToQt(lparam));
        return 1;
    case kWM_GETTEXTLENGTH:
        // The length is the byte count of the text as FromQt converts it, not the count of Qt
        // characters.
        return static_cast<int64_t>(FromQt(textOf(w)).size());
    case kBM_CLICK:
        // A widget that is not a button ignores BM_CLICK.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) b->click();
        return 0;
    case kWM_LBUTTONDOWN:
        sendMouse(w, QEvent::MouseButtonPress, lparam);
        return 0;
    case kWM_LBUTTONUP:
        sendMouse(w, QEvent::MouseButtonRelease, lparam);
        return 0;
    default:
        return 0;
    }
}

} // namespace velloc
