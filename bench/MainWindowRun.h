#pragma once
// The program's side of a loopback run: the real main window, shown, connects to a FeedServer
// and the event loop turns until the server has its PONG (or gave up).
#include <QApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "LoopbackFeed.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/session/MainSock.h"
#include "ui/channel/TDebugStatus.h"
#include "ui/app/TIrcMainForm.h"

namespace quib::bench {

// How long the window thread stopped answering: a timer due every 5 ms notes how late each of
// its turns came.  The longest lateness is the longest the user would have waited for a key or
// a paint.
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0) longestNs_ = std::max(longestNs_, now - last_ - kPeriodMs * 1000000);
            last_ = now;
        });
        clock_.start();
        timer_.start(kPeriodMs);
    }
    double longestMs() const { return double(longestNs_) / 1e6; }

private:
    static constexpr int kPeriodMs = 5;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 longestNs_ = 0;
};

// Keeps the channel window in front, or the status window in front of it, whatever the
// window system does when the channel window appears.
class ActiveWindowKeeper : public QObject {
public:
    ActiveWindowKeeper(QWidget* channel, QWidget* other, bool channelInFront)
        : channel_(channel), other_(other), channelInFront_(channelInFront) {
        channel_->installEventFilter(this);
        other_->installEventFilter(this);
        enforce();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate ||
            event->type() == QEvent::WindowDeactivate)
            QMetaObject::invokeMethod(this, &ActiveWindowKeeper::enforce, Qt::QueuedConnection);
        return false;
    }

private:
    void enforce() {
        QWidget* wanted = channelInFront_ ? channel_ : other_;
        if (wanted->isVisible() && !wanted->isActiveWindow()) {
            wanted->raise();
            wanted->activateWindow();
        }
    }
    QWidget* channel_;
    QWidget* other_;
    bool channelInFront_;
};

// Where the channel window of a run sits: in front (the active window, as when the user reads
// the channel) or behind the status window (a busy channel scrolling while the user types
// elsewhere).  Set up before the run; it takes hold when the server's JOIN makes the window.
class ChannelWindowPlace {
public:
    ChannelWindowPlace(TIrcMainForm& form, std::string channel, bool inFront) {
        QObject::connect(&form.joinedChannels(), &JoinedChannelModel::selectedChanged, &guard_,
                         [this, &form, channel, inFront] {
                             Channel* c = form.mainSock()->Windows().findByName(channel);
                             auto* window = c ? dynamic_cast<QWidget*>(c->view.get()) : nullptr;
                             if (window && !keeper_)
                                 keeper_ = std::make_unique<ActiveWindowKeeper>(
                                     window, form.debugStatus(), inFront);
                         });
    }

private:
    QObject guard_;
    std::unique_ptr<ActiveWindowKeeper> keeper_;
};

// The start's own layout and first paints are over before a run and its probe begin.
inline void settle(QApplication& app) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 100) app.processEvents(QEventLoop::AllEvents, 10);
}

// The main window is shown and its profile named before the call; false when the connection
// could not start or the run failed (the reason is printed).  Prints the longest stall of the
// window thread during the run ("STALL <ms>").
inline bool feedMainWindow(QApplication& app, TIrcMainForm& form, FeedServer& server) {
    form.profile().nickName = server.nick;
    form.profile().userId = "bench";
    form.profile().realName = "bench";
    std::thread serverThread([&] {
        server.run();
        // exit, not quit: quit first asks every window to close, and the main window's close
        // only sends it to the tray.
        QMetaObject::invokeMethod(&app, [&app] { app.exit(0); }, Qt::QueuedConnection);
    });
    settle(app);
    if (!form.mainSock()->StartConnect("127.0.0.1", std::to_string(server.listener.port))) {
        std::fprintf(stderr, "connect could not start\n");
        server.listener.shutdown();
        serverThread.join();
        return false;
    }
    StallProbe probe;
    app.exec();
    serverThread.join();
    std::printf("STALL %.1f ms (longest wait of the window thread)\n", probe.longestMs());
    if (!server.ok) std::fprintf(stderr, "run failed: %s\n", server.failure.c_str());
    return server.ok;
}

}  // namespace quib::bench
