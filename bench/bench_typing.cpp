// Typing while a busy channel scrolls behind: a loopback server sends 2,000 channel lines a
// second to the real main window, whose channel window sits behind the status window, and a key
// is typed into the status window's command line every 25 ms.  Measured: from the key's arrival
// in the event queue (as the window system hands it over) to the command line's next paint,
// the median, 99th percentile and longest, beside the same typing without the flood.
//
//   bench_typing [seconds]   (default 5; QT_QPA_PLATFORM=offscreen unless set)
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "LoopbackFeed.h"
#include "MainWindowRun.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "support/RecordingPrompter.h"
#include "ui/channel/TDebugStatus.h"

namespace {

using namespace quib;

constexpr const char* kChannel = "#flood";
constexpr int kLinesPerSecond = 2000;
// Each tick carries 2000 × 5 / 1000 = 10 lines, and a run has seconds × 1000 / 5 ticks, so the
// default 5 s gives 1,000 ticks and 10,000 channel lines.
constexpr int kTickMs = 5;  // the server writes kLinesPerSecond / 200 lines every 5 ms
constexpr int kKeyEveryMs = 25;
// Only the flood run's 99th percentile is held against this budget; the quiet run is printed for
// comparison.
constexpr double kBudgetMs = 16;

// Notes the time of each paint of the command line against the keys that wait for one.
class PaintClock : public QObject {
public:
    // Keeps a reference to the timer, which must outlive the filter; runOnce declares the clock
    // before the PaintClock.
    explicit PaintClock(const QElapsedTimer& clock) : clock_(clock) {}
    std::deque<qint64> waiting;  // when each key was queued (ns)
    std::vector<double> latenciesMs;
    // Every key queued since the previous paint is credited with this one paint, so keys drawn in
    // the same frame each get their own latency; returning false lets the paint reach the line
    // edit.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const qint64 now = clock_.nsecsElapsed();
            for (qint64 queued : waiting) latenciesMs.push_back(double(now - queued) / 1e6);
            waiting.clear();
        }
        return false;
    }

private:
    const QElapsedTimer& clock_;
};

struct Percentiles {
    double median = 0, p99 = 0, max = 0;
    size_t count = 0;
};

// Takes the values by copy so sorting leaves the caller's vector alone. With 200 values the 99th
// percentile is index min(199, 198) = 198; with one value every figure is that value; an even
// count takes the upper middle for the median.
Percentiles percentilesOf(std::vector<double> values) {
    Percentiles p;
    if (values.empty()) return p;
    std::sort(values.begin(), values.end());
    p.count = values.size();
    p.median = values[values.size() / 2];
    p.p99 = values[std::min(values.size() - 1, size_t(double(values.size()) * 0.99))];
    p.max = values.back();
    return p;
}

// One run: `flood` or quiet; prints "KEYS median p99 max count".
int runOnce(QApplication& app, bool flood, int seconds) {
    QTemporaryDir folder;
    AppPaths paths(folder.path());
    RecordingPrompter prompter;
    TIrcMainForm form(std::make_unique<QuibCore>(paths, prompter));
    form.show();
    form.profile().nickName = "bench";
    form.profile().userId = "bench";
    form.profile().realName = "bench";
    bench::ChannelWindowPlace place(form, kChannel, false);
    bench::Listener listener;
    if (!listener.open()) return 1;

    // joined is set by the server thread once registration is done and gates the typist; done
    // stops typing before the queued exit.
    std::atomic<bool> joined{false}, done{false}, ok{false};
    std::atomic<long> linesSent{0};
    std::thread server([&] {
        const int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        std::string received;
        const std::string welcome = ":srv.local 001 bench :Welcome\r\n:bench!u@127.0.0.1 JOIN :" +
                                    std::string(kChannel) + "\r\n";
        // The flood starts only after the client has sent USER, received the welcome and a JOIN
        // for our nick, and answered with MODE for the channel.
        if (!bench::readUntil(fd, received, "USER ") || !bench::sendAll(fd, welcome) ||
            !bench::readUntil(fd, received, std::string("MODE ") + kChannel + "\r\n")) {
            ::close(fd);
            return;
        }
        joined = true;
        const std::string korean = cp949::fromUtf8("안녕하세요 반갑습니다");
        const auto start = bench::Clock::now();
        long n = 0;
        for (int tick = 0; tick < seconds * 1000 / kTickMs; ++tick) {
            std::string burst;
            // In the quiet run the loop breaks at once, so nothing is sent but the ticks still
            // sleep and the run lasts as long as the flood run.
            for (int i = 0; i < kLinesPerSecond * kTickMs / 1000; ++i, ++n) {
                if (!flood) break;
                // Every third line is Korean text in CP949.
                burst += ":nick" + std::to_string(n % 97) + "!u@10.0.0.1 PRIVMSG " + kChannel +
                         " :" + (n % 3 == 0 ? korean : "line " + std::to_string(n)) + "\r\n";
            }
            if (!burst.empty() && !bench::sendAll(fd, burst)) break;
            // Sleeping until a time reckoned from the start keeps the ticks from drifting by
            // however long each send took.
            std::this_thread::sleep_until(start + std::chrono::milliseconds((tick + 1) * kTickMs));
        }
        linesSent = n;
        // The PING/PONG round trip shows the client has read every line before it; ok stays false
        // if the PONG never comes.
        ok = bench::sendAll(fd, "PING :typing-end\r\n") &&
             bench::readUntil(fd, received, "PONG :typing-end\r\n");
        done = true;
        // The exit is queued onto the application's thread, ending the app.exec() below.
        QMetaObject::invokeMethod(&app, [&app] { app.exit(0); }, Qt::QueuedConnection);
        ::close(fd);
    });

    bench::settle(app);
    if (!form.mainSock()->StartConnect("127.0.0.1", std::to_string(listener.port))) {
        // The server thread may still be waiting in accept4, so the listener is shut before
        // joining it.
        listener.shutdown();
        server.join();
        return 1;
    }
    auto* line = form.debugStatus()->findChild<QLineEdit*>(QStringLiteral("CommandLine"));
    if (!line) {
        std::fprintf(stderr, "no command line in the status window\n");
        listener.shutdown();
        server.join();
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    PaintClock paints(clock);
    line->installEventFilter(&paints);
    QTimer typist;
    int typed = 0;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        // Keys are typed only between the join and the end of the flood.
        if (!joined || done) return;
        QWidget* front = QApplication::activeWindow();
        // A tick where the status window is not active types nothing and is not counted.
        if (front != form.debugStatus()) return;  // the keys go to the window in front
        // Clearing every 40 keys keeps the command line short, so its paint cost stays about the
        // same through the run.
        if (++typed % 40 == 0) line->clear();
        const QChar letter(u'a' + typed % 26);
        // The time is taken before posting, so each latency covers the wait in the event queue,
        // the key handling and the paint.
        paints.waiting.push_back(clock.nsecsElapsed());
        QCoreApplication::postEvent(
            line, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + typed % 26, Qt::NoModifier, letter));
        QCoreApplication::postEvent(
            line, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A + typed % 26, Qt::NoModifier, letter));
    });
    typist.start(kKeyEveryMs);
    app.exec();
    server.join();
    const Percentiles p = percentilesOf(paints.latenciesMs);
    // Keys typed after the last paint stay in waiting and are not counted, so the painted count
    // can fall short of the typed count.
    std::printf("  %s: %ld channel lines, %zu keys painted of %d typed\n", flood ? "flood" : "quiet",
                long(linesSent), p.count, typed);
    // This line is the one runChild parses; everything else the child prints is passed through.
    std::printf("KEYS %.3f %.3f %.3f %zu\n", p.median, p.p99, p.max, p.count);
    return ok && p.count > 0 ? 0 : 1;
}

// Each run is a separate process started with --once, so the flood run does not share an
// application or heap with the quiet run.
bool runChild(const char* argv0, bool flood, int seconds, Percentiles& p) {
    const std::string command = std::string("'") + argv0 + "' --once " + (flood ? "flood" : "quiet") +
                                " " + std::to_string(seconds);
    FILE* child = ::popen(command.c_str(), "r");
    if (!child) return false;
    char text[512];
    bool found = false;
    while (std::fgets(text, sizeof text, child)) {
        if (std::sscanf(text, "KEYS %lf %lf %lf %zu", &p.median, &p.p99, &p.max, &p.count) == 4)
            found = true;
        else
            std::fputs(text, stdout);
    }
    // Success needs both a zero exit status from the child and a parsed KEYS line.
    return ::pclose(child) == 0 && found;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Child mode: any word other than "flood" gives a quiet run, and a non-numeric second count
    // becomes 1.
    if (argc > 3 && std::strcmp(argv[1], "--once") == 0) {
        QApplication app(argc, argv);
        return runOnce(app, std::strcmp(argv[2], "flood") == 0, std::max(1, std::atoi(argv[3])));
    }
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("typing into the status window while %d channel lines a second arrive in a "
                "channel window behind it, %d s; key queued to command line painted\n",
                kLinesPerSecond, seconds);
    Percentiles quiet, flood;
    // The quiet run goes first; if it fails, the flood run is never started.
    if (!runChild(argv[0], false, seconds, quiet) || !runChild(argv[0], true, seconds, flood)) {
        std::printf("a run FAILED\n");
        return 1;
    }
    std::printf("  quiet   median %.2f ms, 99th percentile %.2f ms, longest %.2f ms (%zu keys)\n",
                quiet.median, quiet.p99, quiet.max, quiet.count);
    std::printf("  flood   median %.2f ms, 99th percentile %.2f ms, longest %.2f ms (%zu keys)   "
                "budget 99th percentile %.0f ms: %s\n",
                flood.median, flood.p99, flood.max, flood.count, kBudgetMs,
                flood.p99 <= kBudgetMs ? "met" : "MISSED");
    return 0;
}
