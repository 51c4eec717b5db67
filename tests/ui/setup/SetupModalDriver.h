#pragma once
// Drives a modal dialog from inside its exec(): polls for the active modal widget of type T and
// hands it to `drive`, which is expected to close it.  Should no such dialog appear before the
// deadline, the active modal widget is rejected and the test fails, so a test never hangs.
// Destroying the driver stops the polling.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

namespace quib::test {

template <class T>
class WhenModal {
public:
    explicit WhenModal(std::function<void(T&)> drive, int deadlineMs = 10000)
        : drive_(std::move(drive)), deadlineMs_(deadlineMs), timer_(std::make_unique<QTimer>()) {
        clock_.start();
        timer_->setInterval(5);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { poll(); });
        timer_->start();
    }
    bool ran() const { return ran_; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (T* dialog = qobject_cast<T*>(modal)) {
            timer_->stop();
            ran_ = true;
            drive_(*dialog);
        } else if (clock_.elapsed() > deadlineMs_) {
            timer_->stop();
            ADD_FAILURE() << "the expected modal dialog did not appear";
            if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        }
    }

    std::function<void(T&)> drive_;
    int deadlineMs_;
    QElapsedTimer clock_;
    std::unique_ptr<QTimer> timer_;
    bool ran_ = false;
};

}  // namespace quib::test

// Readable failure messages for texts shown in widgets.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
