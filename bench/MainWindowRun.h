#pragma once
// The program's side of a loopback run: the real main window, shown, connects to a FeedServer
// and the event loop turns until the server has its PONG (or gave up).
#include <QApplication>
#include <QMetaObject>
#include <cstdio>
#include <thread>

#include "LoopbackFeed.h"
#include "core/session/MainSock.h"
#include "ui/app/TIrcMainForm.h"

namespace quib::bench {

// The main window is shown and its profile named before the call; false when the connection
// could not start or the run failed (the reason is printed).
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
    if (!form.mainSock()->StartConnect("127.0.0.1", std::to_string(server.listener.port))) {
        std::fprintf(stderr, "connect could not start\n");
        server.listener.shutdown();
        serverThread.join();
        return false;
    }
    app.exec();
    serverThread.join();
    if (!server.ok) std::fprintf(stderr, "run failed: %s\n", server.failure.c_str());
    return server.ok;
}

}  // namespace quib::bench
