#pragma once
// Turns SIGTERM and SIGINT into a Qt signal on the UI thread, so that "please stop" from the
// system ends the program the way the exit command does (layout and favourites stored).
// Call blockInProcess() first thing in main(), before any thread exists, so that no thread
// takes the signals; construct the object once the application object exists.  The signals are
// then read from a signalfd.
#include <QObject>

class QSocketNotifier;

namespace quib {

class TerminationSignal : public QObject {
    Q_OBJECT
public:
    static void blockInProcess();
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

    bool isActive() const { return fd_ >= 0; }

signals:
    void requested();

private:
    void onReadable();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quib
