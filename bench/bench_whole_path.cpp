// The whole receive path, end to end: a loopback server floods the real main window (offscreen,
// channel window and status window shown) with channel messages, then sends a PING.  Measured:
// from the first flood byte written to the PONG read back, and the process's peak memory.
//
//   bench_whole_path [lines] [--log]   (default 100000; QT_QPA_PLATFORM=offscreen)
//
// --log (or QUIB_BENCH_LOG=1): the chat log on, every channel line also written to the
// channel's file in the temporary installation's logs folder.
//
// Lines are 56 to 80 bytes with CR LF; every fourth carries colour, bold and underline codes,
// and every fourth (another one) Korean text.  The server runs on its own thread with blocking
// sockets, so the UI thread does nothing but what the program itself does.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/channel/ChatLog.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/Prompter.h"
#include "core/session/MainSock.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/channel/OutputView.h"
#include "ui/channel/TChanForm.h"
#include "ui/channel/TDebugStatus.h"

#include "BenchSupport.h"

namespace {

using namespace quib;
using Clock = std::chrono::steady_clock;

constexpr const char* kChannel = "#flood";
constexpr const char* kNick = "bench";
constexpr double kTimeBudgetSeconds = 0.5;
constexpr double kMemoryBudgetMiB = 80;

std::string makeFlood(int lines) {
    const std::string korean = cp949::fromUtf8("안녕하세요 반갑습니다");
    std::string out;
    out.reserve(size_t(lines) * 80);
    for (int i = 0; i < lines; ++i) {
        std::string line = ":nick" + std::to_string(i % 97) + "!u@10.0.0." +
                           std::to_string(i % 13) + " PRIVMSG " + kChannel + " :";
        if (i % 4 == 0)
            line +=
                "\x02"
                "bold\x02 \x03" +
                std::to_string(i % 16) +
                ",1colour\x03 \x1F"
                "under\x1F";
        else if (i % 4 == 2)
            line += korean;
        else
            line += "line " + std::to_string(i);
        const size_t total = 56 + size_t(i % 25);  // CR LF included
        if (line.size() + 2 < total) line.append(total - 2 - line.size(), '.');
        out += line;
        out += "\r\n";
    }
    return out;
}

bool sendAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Reads until the received bytes hold `text`; false on close, error or the socket's timeout.
bool readUntil(int fd, std::string& received, const std::string& text) {
    char buffer[4096];
    while (received.find(text) == std::string::npos) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        received.append(buffer, size_t(n));
    }
    return true;
}

// The server side of one run, on its own thread.
struct FloodServer {
    int listenFd = -1;
    int connectionFd = -1;  // kept open until the program has been inspected
    uint16_t port = 0;
    std::string flood;
    std::atomic<bool> ok{false};
    Clock::time_point firstByte, pongRead;
    std::string failure;

    bool listen() {
        listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        if (::bind(listenFd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
            ::listen(listenFd, 1) != 0 ||
            ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
            return false;
        port = ntohs(sa.sin_port);
        return true;
    }

    void run() {
        const int fd = connectionFd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            failure = "accept failed";
            return;
        }
        // A client that stops answering ends the run instead of hanging it.
        timeval limit{60, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string received;
        const std::string welcome = std::string(":srv.local 001 ") + kNick + " :Welcome\r\n" + ":" +
                                    kNick + "!u@127.0.0.1 JOIN :" + kChannel + "\r\n";
        // The program asks for the channel's modes once its window is open and shown.
        if (!readUntil(fd, received, "USER ") || !sendAll(fd, welcome) ||
            !readUntil(fd, received, std::string("MODE ") + kChannel + "\r\n")) {
            failure = "registration or join did not complete";
        } else {
            firstByte = Clock::now();
            if (!sendAll(fd, flood) || !sendAll(fd, "PING :flood-end\r\n") ||
                !readUntil(fd, received, "PONG :flood-end\r\n"))
                failure = "no PONG after the flood";
            else
                ok = true;
            pongRead = Clock::now();
        }
    }
};

// Counts the paints a pane's viewport receives, to show that the panes drew during the flood.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

OutputView* paneOf(QWidget* window, const char* name) {
    return window ? window->findChild<OutputView*>(QString::fromLatin1(name)) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int lines = 100000;
    bool logging = qEnvironmentVariable("QUIB_BENCH_LOG") == "1";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--log")
            logging = true;
        else
            lines = std::max(1, std::atoi(argv[i]));
    }

    QTemporaryDir dir;
    AppPaths paths(dir.path());
    RecordingPrompter prompter;
    FloodServer server;
    server.flood = makeFlood(lines);
    if (!server.listen()) {
        std::fprintf(stderr, "no loopback listener\n");
        return 1;
    }

    auto form = std::make_unique<TIrcMainForm>(paths, prompter);
    form->show();
    form->profile().nickName = kNick;
    form->profile().userId = "bench";
    form->profile().realName = "bench";
    // After show(): the connect dialog's load has set it from settings.ini by then.
    form->chatLog().setEnabled(logging);
    const int64_t hwmBeforeKiB = quib::bench::statusKiB("VmHWM:");

    // The channel window appears only with the JOIN; its pane is watched from then on.
    PaintCounter channelPaints, statusPaints;
    if (OutputView* log = paneOf(form->debugStatus(), "RichEdit1"))
        log->viewport()->installEventFilter(&statusPaints);
    QObject::connect(&form->joinedChannels(), &JoinedChannelModel::selectedChanged, [&] {
        auto* w = bench::ChanFormFactory::formOf(form->mainSock()->Windows().findByName(kChannel));
        if (OutputView* pane = paneOf(w, "IRCScreen"))
            pane->viewport()->installEventFilter(&channelPaints);
    });

    std::thread serverThread([&] {
        server.run();
        // exit, not quit: quit first asks every window to close, and the main window's close
        // only sends it to the tray.
        QMetaObject::invokeMethod(
            &app, [&app] { app.exit(0); }, Qt::QueuedConnection);
    });
    if (!form->mainSock()->StartConnect("127.0.0.1", std::to_string(server.port))) {
        std::fprintf(stderr, "connect could not start\n");
        ::shutdown(server.listenFd, SHUT_RDWR);
        serverThread.join();
        return 1;
    }
    app.exec();
    serverThread.join();
    const int64_t hwmKiB = quib::bench::statusKiB("VmHWM:");

    if (!server.ok) {
        std::fprintf(stderr, "run failed: %s\n", server.failure.c_str());
        return 1;
    }
    auto* window = bench::ChanFormFactory::formOf(form->mainSock()->Windows().findByName(kChannel));
    const int64_t channelLines = window ? window->channel().lines().lineCount() : 0;
    const int64_t statusLines = form->statusLog().lineCount();
    const bool shown = window && window->isVisible() && form->debugStatus()->isVisible();
    const double seconds =
        std::chrono::duration<double>(server.pongRead - server.firstByte).count();
    const double peakMiB = double(hwmKiB) / 1024.0;

    std::printf("whole path, %d channel messages (%.1f MB) to the PONG\n", lines,
                double(server.flood.size()) / 1e6);
    std::printf("  time            %8.3f s   (%.0f lines/s)   budget %.1f s: %s\n", seconds,
                lines / seconds, kTimeBudgetSeconds,
                seconds < kTimeBudgetSeconds ? "met" : "MISSED");
    std::printf(
        "  peak memory     %8.1f MiB (VmHWM; %.1f MiB before connecting)   budget %.0f MiB: %s\n",
        peakMiB, double(hwmBeforeKiB) / 1024.0, kMemoryBudgetMiB,
        peakMiB < kMemoryBudgetMiB ? "met" : "MISSED");
    std::printf("  channel pane    %8lld lines   status log %lld lines   both windows shown: %s\n",
                static_cast<long long>(channelLines), static_cast<long long>(statusLines),
                shown ? "yes" : "no");
    std::printf("  stored          %8.1f MB in the channel pane, %.1f MB in the status log\n",
                window ? double(window->channel().lines().storageBytes()) / 1e6 : 0.0,
                double(form->statusLog().storageBytes()) / 1e6);
    std::printf("  paints          %8d of the channel pane, %d of the status log during the run\n",
                channelPaints.paints, statusPaints.paints);
    form->chatLog().flush();
    qint64 logBytes = 0;
    for (const QFileInfo& file : QDir(paths.logFolder()).entryInfoList(QDir::Files))
        logBytes += file.size();
    std::printf("  chat log        %8s   %.1f MB in %s\n", logging ? "on" : "off",
                double(logBytes) / 1e6, qPrintable(paths.logFolder()));
    const bool everyLineKept = channelLines >= lines && statusLines >= lines && shown;
    if (!everyLineKept) std::printf("  LINES MISSING OR A WINDOW HIDDEN\n");
    form.reset();
    if (server.connectionFd >= 0) ::close(server.connectionFd);
    ::close(server.listenFd);
    return everyLineKept ? 0 : 1;
}
