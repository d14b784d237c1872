// Helpers of the editor tests: a private folder per test, answering the next
// modal dialog (found through QApplication::activeModalWidget from a timer),
// and small file helpers.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

// Readable failures for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velloc::test {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline bool Exists(const std::string& path) {
    return std::ifstream(path).good();
}

// Answers the modal dialogs to come, in order: each handler runs on the next
// modal widget shown after the previous one was answered. A timer looks for
// it, since the modal loop starts after Then() returns.
class ModalAnswers {
  public:
    ModalAnswers() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void Then(std::function<void(QWidget*)> handler) {
        queue_.push_back(std::move(handler));
        timer_.start();
    }
    int Pending() const { return static_cast<int>(queue_.size()); }
    void Clear() {
        queue_.clear();
        timer_.stop();
    }

  private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (queue_.empty() && (modal == nullptr || modal != last_.data())) {
            timer_.stop();
            return;
        }
        if (modal != nullptr && modal == last_.data()) {
            // The answered dialog did not go away: close it, so that the test
            // fails instead of waiting for ever.
            if (++stuck_ > 200) modal->close();
            return;
        }
        stuck_ = 0;
        if (modal == nullptr || !modal->isVisible()) return;
        last_ = modal;
        auto handler = std::move(queue_.front());
        queue_.pop_front();
        // Run from the event loop, not from the timer: an answer that opens a
        // dialog of its own needs the timer to fire again meanwhile.
        QPointer<QWidget> target = modal;
        QMetaObject::invokeMethod(
            &timer_,
            [handler = std::move(handler), target] {
                if (target) handler(target);
            },
            Qt::QueuedConnection);
    }
    QTimer timer_;
    std::deque<std::function<void(QWidget*)>> queue_;
    QPointer<QWidget> last_;
    int stuck_ = 0;
};

// Clicks a message box's button and records its text.
inline std::function<void(QWidget*)> Press(QMessageBox::StandardButton button, QString* text = nullptr,
                                           QMessageBox::Icon* icon = nullptr) {
    return [button, text, icon](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr) {
            w->close();
            return;
        }
        if (text != nullptr) *text = box->text();
        if (icon != nullptr) *icon = box->icon();
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    };
}

// Chooses a file in a file dialog with a filter.
inline std::function<void(QWidget*)> ChooseFile(const QString& path, int filter) {
    return [path, filter](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (dialog == nullptr) {
            w->close();
            return;
        }
        dialog->selectNameFilter(dialog->nameFilters().at(filter));
        dialog->selectFile(path);
        // The name box holds what was chosen (a folder listing arriving from
        // the dialog's thread may have changed it).
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(path);
        // Accepted as it stands: the dialog's own checks would wait for its
        // folder listing, which comes from a thread.
        QMetaObject::invokeMethod(dialog, "done", Q_ARG(int, QDialog::Accepted));
    };
}

inline std::function<void(QWidget*)> Cancel() {
    return [](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    };
}

} // namespace velloc::test
