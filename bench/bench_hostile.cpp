// A server that makes us join channel after channel: the time from the first own JOIN to the
// PONG for the PING that follows them, through the real main window on a loopback socket, for
// each count given.  Each join up to the program's ceiling opens (and shows) a real channel
// window, which reads its settings section; the joins beyond it are listed without a window.
// The run ends by closing them all, which stores every layout.
//
//   bench_hostile [joins...]      (default 100 1000 5000; QT_QPA_PLATFORM=offscreen)
//
// Printed per count: the time to the PONG, the windows and joined-list rows made, the size of
// settings.ini afterwards and the process's resident memory.
#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/channel/JoinedChannelModel.h"
#include "core/platform/AppPaths.h"
#include "core/session/MainSock.h"
#include "core/app/QuibCore.h"
#include "support/RecordingPrompter.h"
#include "ui/app/TIrcMainForm.h"

#include "BenchSupport.h"
#include "LoopbackFeed.h"
#include "MainWindowRun.h"

namespace {

using namespace quib;
using bench::Clock;
using bench::readUntil;
using bench::sendAll;

constexpr const char* kNick = "bench";

struct JoinServer {
    bench::Listener listener;
    int connectionFd = -1;
    int joins = 0;
    std::atomic<bool> ok{false};
    Clock::time_point firstByte, pongRead;
    std::string failure;

    void run() {
        const int fd = connectionFd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            failure = "accept failed";
            return;
        }
        timeval limit{600, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string received;
        std::string burst;
        for (int i = 0; i < joins; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, ":%s!u@127.0.0.1 JOIN :#w%05d\r\n", kNick, i);
            burst += line;
        }
        burst += "PING :joins-end\r\n";
        if (!readUntil(fd, received, "USER ") ||
            !sendAll(fd, std::string(":srv.local 001 ") + kNick + " :Welcome\r\n")) {
            failure = "registration did not complete";
            return;
        }
        firstByte = Clock::now();
        if (!sendAll(fd, burst) || !readUntil(fd, received, "PONG :joins-end\r\n")) {
            failure = "no PONG after the joins";
            return;
        }
        pongRead = Clock::now();
        ok = true;
    }
};

struct Result {
    double seconds = 0;
    size_t windows = 0;
    int joinedRows = 0;
    int64_t settingsBytes = 0;
    int64_t residentKiB = 0;
    double stallMs = 0;
};

bool runOnce(QApplication& app, int joins, Result& result) {
    QTemporaryDir dir;
    AppPaths paths(dir.path());
    RecordingPrompter prompter;
    JoinServer server;
    server.joins = joins;
    if (!server.listener.open()) {
        std::fprintf(stderr, "no loopback listener\n");
        return false;
    }
    auto form = std::make_unique<TIrcMainForm>(std::make_unique<QuibCore>(paths, prompter));
    form->show();
    form->profile().nickName = kNick;
    form->profile().userId = "bench";
    form->profile().realName = "bench";

    std::thread serverThread([&] {
        server.run();
        QMetaObject::invokeMethod(
            &app, [&app] { app.exit(0); }, Qt::QueuedConnection);
    });
    bench::settle(app);
    if (!form->mainSock()->StartConnect("127.0.0.1", std::to_string(server.listener.port))) {
        std::fprintf(stderr, "connect could not start\n");
        server.listener.shutdown();
        serverThread.join();
        return false;
    }
    std::optional<bench::StallProbe> probe(std::in_place);
    app.exec();
    result.stallMs = probe->longestMs();
    probe.reset();
    serverThread.join();
    if (!server.ok) {
        std::fprintf(stderr, "run failed: %s\n", server.failure.c_str());
        return false;
    }
    result.seconds = std::chrono::duration<double>(server.pongRead - server.firstByte).count();
    result.windows = form->mainSock()->Windows().size();
    result.joinedRows = form->joinedChannels().count();
    result.residentKiB = bench::residentKiB();
    form->mainSock()->Windows().clear();  // every window stores its layout
    result.settingsBytes = QFileInfo(paths.settingsIni()).size();
    form.reset();
    if (server.connectionFd >= 0) ::close(server.connectionFd);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty()) counts = {100, 1000, 5000};

    std::printf("own JOINs from the server, then a PING: time to the PONG\n");
    for (int joins : counts) {
        Result r;
        if (!runOnce(app, joins, r)) return 1;
        std::printf(
            "  %6d joins  %8.3f s  (%6.3f ms a window)  windows %zu  joined rows %d  "
            "settings.ini %lld bytes  resident %.0f MiB  longest stall %.1f ms (budget %.0f)\n",
            joins, r.seconds, r.seconds * 1000.0 / joins, r.windows, r.joinedRows,
            static_cast<long long>(r.settingsBytes), double(r.residentKiB) / 1024.0, r.stallMs,
            bench::kStallBudgetMs);
        std::fflush(stdout);
        const size_t windows = std::min(size_t(joins), ServerHandlers::kMaxChannelWindows);
        if (r.windows != windows || r.joinedRows != joins) {
            std::printf("  A WINDOW OR ROW IS MISSING OR DOUBLED\n");
            return 1;
        }
    }
    return 0;
}
