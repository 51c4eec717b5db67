// A week of use in one go: a loopback server feeds the real main window, shown, with a day's
// traffic seven times over — 20 channels of uneven business, others joining, parting, quitting
// and changing nicks, one line in twenty a private message to us from one of a few friends —
// and drops the connection every 200,000 lines, after which the program reconnects and is put
// back in its channels.  The lines come in batches of a few thousand, each followed by a PING.
//
//   bench_week [lines] [--scrollback N]   (default 2,000,000 lines and the program's defaults)
//
// Printed: the resident memory at each tenth of the run and after it, how much of it is the
// panes' lines, and the slowest PONG of the run (each timed from its PING to its PONG, the
// batch ahead of it included).
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/app/QuibCore.h"
#include "core/channel/ChannelWindowList.h"
#include "core/channel/LineStore.h"
#include "core/channel/PrivateWindowList.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/session/MainSock.h"
#include "support/RecordingPrompter.h"
#include "ui/app/TIrcMainForm.h"

#include "BenchSupport.h"
#include "LoopbackFeed.h"

namespace {

using namespace quib;
using bench::Clock;
using bench::readUntil;
using bench::sendAll;

constexpr const char* kNick = "bench";
constexpr int kChannels = 20;
constexpr int kFriends = 8;        // who talks to us in private
constexpr int kPeople = 3000;      // everyone else
constexpr int kBatchLines = 4000;  // lines between two PINGs
constexpr int64_t kLinesPerConnection = 200000;

std::string channelName(int i) {
    return "#week" + std::to_string(i);
}

// The day's lines, from a fixed seed: what busy channels carry.
class WeekTraffic {
public:
    WeekTraffic() {
        // Channel i gets a share of about 1/(i+1): a few busy channels and many quiet ones.
        double total = 0;
        for (int i = 0; i < kChannels; ++i) total += 1.0 / (i + 1);
        double sum = 0;
        for (int i = 0; i < kChannels; ++i) {
            sum += 1.0 / (i + 1) / total;
            cumulative_[i] = sum;
        }
        words_ = {"hello", "lunch", "deploy", "build", "coffee", "meeting", "bug", "ok", "thanks",
                  "later", "release", "test", "weather", "cat", "link", "http://127.0.0.1/x",
                  cp949::fromUtf8("안녕하세요"), cp949::fromUtf8("점심"), cp949::fromUtf8("똠방각하"),
                  cp949::fromUtf8("뷁"), cp949::fromUtf8("회의"), "\x02" "bold" "\x02",
                  "\x03" "4,1red" "\x0F"};
    }

    std::string next() {
        const int roll = pick(1000);
        if (roll < 50) return ":friend" + std::to_string(pick(kFriends)) + "!f@127.0.0.1 PRIVMSG " +
                              kNick + " :" + sentence() + "\r\n";
        const std::string channel = channelName(channelPick());
        const std::string who = person();
        if (roll < 62) return ":" + who + "!p@127.0.0.1 JOIN :" + channel + "\r\n";
        if (roll < 72) return ":" + who + "!p@127.0.0.1 PART " + channel + " :bye\r\n";
        if (roll < 76) return ":" + who + "!p@127.0.0.1 QUIT :Quit: " + sentence() + "\r\n";
        if (roll < 80) return ":" + who + "!p@127.0.0.1 NICK :" + person() + "\r\n";
        if (roll < 90) return ":" + who + "!p@127.0.0.1 PRIVMSG " + channel + " :\x01" "ACTION " +
                              sentence() + "\x01\r\n";
        return ":" + who + "!p@127.0.0.1 PRIVMSG " + channel + " :" + sentence() + "\r\n";
    }

private:
    int pick(int n) { return int(random_() % uint32_t(n)); }
    int channelPick() {
        const double r = double(random_()) / double(random_.max());
        for (int i = 0; i < kChannels; ++i)
            if (r <= cumulative_[i]) return i;
        return kChannels - 1;
    }
    std::string person() { return "p" + std::to_string(pick(kPeople)); }
    std::string sentence() {
        std::string out;
        for (int n = 3 + pick(14); n > 0; --n) {
            if (!out.empty()) out += ' ';
            out += words_[size_t(pick(int(words_.size())))];
        }
        return out;
    }

    std::mt19937 random_{20261213};
    double cumulative_[kChannels] = {};
    std::vector<std::string> words_;
};

struct WeekServer {
    bench::Listener listener;
    int64_t lines = 2000000;
    std::atomic<bool> ok{false};
    std::string failure;
    int reconnections = 0;
    std::vector<double> pongSeconds;  // each batch's
    // Resident memory (MiB) after each tenth of the lines.
    std::vector<std::pair<int64_t, double>> residentAt;

    int fd = -1;
    std::string received;

    bool registerClient(bool first) {
        fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return fail("accept failed");
        timeval limit{60, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        received.clear();
        if (!readUntil(fd, received, "USER ") ||
            !sendAll(fd, std::string(":srv.local 001 ") + kNick + " :Welcome\r\n"))
            return fail("registration did not complete");
        // A reconnection asks for its channels again; the server puts it back in all of them.
        if (!first && !readUntil(fd, received, "USERHOST "))
            return fail("no rejoin after the reconnection");
        std::string joins;
        for (int i = 0; i < kChannels; ++i)
            joins += std::string(":") + kNick + "!u@127.0.0.1 JOIN :" + channelName(i) + "\r\n";
        joins += ":srv.local 353 " + std::string(kNick) + " = " + channelName(0) + " :@op " +
                 kNick + "\r\n:srv.local 366 " + kNick + " " + channelName(0) + " :End\r\n";
        if (!sendAll(fd, joins)) return fail("joins not sent");
        if (first && !readUntil(fd, received, "MODE " + channelName(kChannels - 1) + "\r\n"))
            return fail("the channel windows did not open");
        return true;
    }

    bool fail(const char* why) {
        failure = why;
        return false;
    }

    bool ping(int64_t n) {
        const std::string token = "week-" + std::to_string(n);
        const Clock::time_point sent = Clock::now();
        if (!sendAll(fd, "PING :" + token + "\r\n") ||
            !readUntil(fd, received, "PONG :" + token + "\r\n"))
            return fail("a PING went unanswered");
        pongSeconds.push_back(std::chrono::duration<double>(Clock::now() - sent).count());
        // What was read before the PONG is of no more use.
        received.erase(0, received.find("PONG :" + token));
        return true;
    }

    void run() {
        WeekTraffic traffic;
        if (!registerClient(true)) return;
        int64_t sentLines = 0;
        int64_t nextTenth = lines / 10;
        std::string batch;
        while (sentLines < lines) {
            if (sentLines > 0 && sentLines % kLinesPerConnection == 0) {
                ::shutdown(fd, SHUT_RDWR);
                ::close(fd);
                ++reconnections;
                if (!registerClient(false)) return;
            }
            batch.clear();
            const int64_t count = std::min<int64_t>(kBatchLines, lines - sentLines);
            for (int64_t i = 0; i < count; ++i) batch += traffic.next();
            if (!sendAll(fd, batch)) {
                fail("the client stopped reading");
                return;
            }
            sentLines += count;
            if (!ping(sentLines)) return;
            if (sentLines >= nextTenth) {
                residentAt.emplace_back(sentLines, double(bench::residentKiB()) / 1024.0);
                nextTenth += lines / 10;
            }
        }
        ok = true;
    }

    ~WeekServer() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WeekServer server;
    int scrollback = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scrollback") == 0 && i + 1 < argc)
            scrollback = std::atoi(argv[++i]);
        else
            server.lines = std::max<int64_t>(kBatchLines, std::atoll(argv[i]));
    }
    if (!server.listener.open()) {
        std::fprintf(stderr, "no loopback listener\n");
        return 1;
    }

    QTemporaryDir dir;
    AppPaths paths(dir.path());
    RecordingPrompter prompter;
    auto form = std::make_unique<TIrcMainForm>(std::make_unique<QuibCore>(paths, prompter));
    form->show();
    form->profile().nickName = kNick;
    form->profile().userId = "bench";
    form->profile().realName = "bench";
    if (scrollback > 0) form->profile().scrollbackLines = scrollback;
    form->mainSock()->applyWindowOptions();
    const double startMiB = double(bench::residentKiB()) / 1024.0;

    const Clock::time_point began = Clock::now();
    std::thread serverThread([&] {
        server.run();
        QMetaObject::invokeMethod(&app, [&app] { app.exit(0); }, Qt::QueuedConnection);
    });
    if (!form->mainSock()->StartConnect("127.0.0.1", std::to_string(server.listener.port))) {
        std::fprintf(stderr, "connect could not start\n");
        server.listener.shutdown();
        serverThread.join();
        return 1;
    }
    app.exec();
    serverThread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    if (!server.ok) {
        std::fprintf(stderr, "run failed after %zu batches: %s\n", server.pongSeconds.size(),
                     server.failure.c_str());
        return 1;
    }

    int64_t paneBytes = 0, paneLines = 0;
    form->mainSock()->Windows().forEach([&](const Channel& c) {
        paneBytes += c.state.lines().storageBytes();
        paneLines += c.state.lines().lineCount() - c.state.lines().firstLine();
    });
    const LineStore& status = form->statusLog();
    const double endMiB = double(bench::residentKiB()) / 1024.0;
    std::vector<double> pongs = server.pongSeconds;
    std::sort(pongs.begin(), pongs.end());

    std::printf("a week of %lld lines over %d channels, %d reconnections, in %.1f s\n",
                static_cast<long long>(server.lines), kChannels, server.reconnections, seconds);
    std::printf("  pane limit %d lines, status %d lines\n", form->profile().scrollbackLines,
                form->profile().statusScrollbackLines);
    std::printf("  resident before the first line %.0f MiB\n", startMiB);
    for (const auto& [lines, mib] : server.residentAt)
        std::printf("  resident after %9lld lines  %6.0f MiB\n", static_cast<long long>(lines),
                    mib);
    std::printf("  resident at the end %.0f MiB (budget 300 MiB: %s)\n", endMiB,
                endMiB <= 300 ? "met" : "MISSED");
    if (server.residentAt.size() >= 2) {
        const double half = server.residentAt[server.residentAt.size() / 2 - 1].second;
        std::printf("  growth over the last half %+.0f MiB\n", server.residentAt.back().second - half);
    }
    std::printf("  channel panes hold %lld lines in %.0f MiB; status window %lld lines in %.1f MiB\n",
                static_cast<long long>(paneLines), double(paneBytes) / 1048576.0,
                static_cast<long long>(status.lineCount() - status.firstLine()),
                double(status.storageBytes()) / 1048576.0);
    std::printf("  PONG after each batch of %d lines: median %.3f s, slowest %.3f s (budget 1 s: %s)\n",
                kBatchLines, pongs[pongs.size() / 2], pongs.back(),
                pongs.back() <= 1.0 ? "met" : "MISSED");
    std::fflush(stdout);
    form.reset();
    return 0;
}
