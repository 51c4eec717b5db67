// Server lines from the socket to the status log: cutting lines, the raw echo and parsing.
//
//   SplitEchoParse      bytes handed to SplitLines: split, echo to the status log, parse
//   DispatchOnly        parsing (and the dispatcher) alone, line by line
//   LoopbackSocket      bytes written into a loopback connection, read by the socket events
//   LoopbackShownLog    the same burst with the status log shown in an OutputView (offscreen)
//
// Each reports lines per second ("lines/s"); the socket runs also the status log's storage.
// Run with QT_QPA_PLATFORM=offscreen.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"
#include "support/FakeChannelView.h"
#include "support/RecordingPrompter.h"
#include "ui/channel/OutputView.h"

namespace {

using namespace quib;

constexpr int kBurstLines = 100000;

// Lines of 60 to 80 bytes as a busy channel sends them; every fourth carries Korean text.
std::string makeBurst(int lines) {
    const std::string korean = cp949::fromUtf8("안녕하세요 반갑습니다");
    std::string out;
    out.reserve(size_t(lines) * 80);
    for (int i = 0; i < lines; ++i) {
        std::string line = ":nick" + std::to_string(i % 97) + "!user@host" +
                           std::to_string(i % 13) + ".example.com PRIVMSG #quib :";
        line += (i % 4 == 0) ? korean : std::string("hello there, line ") + std::to_string(i);
        size_t target = 58 + size_t(i % 21);  // 60..80 bytes with CR LF
        if (line.size() < target) line.append(target - line.size(), '.');
        out += line + "\r\n";
    }
    return out;
}

// One MainSock with its collaborators in a temporary folder.
struct Session {
    Session() : paths(dir.path()), sock({profile, paths, prompter, statusLog, joined, windows}) {
        profile.nickName = "bench";
        profile.userId = "bench";
        profile.realName = "bench";
    }
    QTemporaryDir dir;
    AppPaths paths;
    ConnectionProfile profile;
    RecordingPrompter prompter;
    LineStore statusLog;
    JoinedChannelModel joined;
    test::FakeChannelWindowFactory windows;  // the flood reaches no channel
    MainSock sock;
};

// A loopback listener that hands the test the server end of MainSock's connection.
class ServerEnd {
public:
    ServerEnd() {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(listenFd_, 1);
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
    }
    ~ServerEnd() {
        if (fd_ >= 0) ::close(fd_);
        ::close(listenFd_);
    }
    uint16_t port() const { return port_; }
    bool accept() {
        fd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        return fd_ >= 0;
    }
    // Writes what the socket takes now; returns the bytes taken.
    size_t writeSome(const char* data, size_t length) {
        ssize_t n = ::send(fd_, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        return n > 0 ? size_t(n) : 0;
    }

private:
    int listenFd_ = -1;
    int fd_ = -1;
    uint16_t port_ = 0;
};

bool connectSession(Session& s, ServerEnd& server) {
    if (!s.sock.CreateSocket()) return false;
    if (!s.sock.StartConnect("127.0.0.1", std::to_string(server.port()))) return false;
    if (!server.accept()) return false;
    while (s.sock.state() != ConnectionState::Connected) QCoreApplication::processEvents();
    return true;
}

// Writes the burst while the event loop lets MainSock read it; returns when every line is in
// the status log.
void pump(Session& s, ServerEnd& server, const std::string& burst, int64_t linesBefore) {
    size_t written = 0;
    const int64_t target = linesBefore + kBurstLines;
    while (s.statusLog.lineCount() < target) {
        if (written < burst.size())
            written += server.writeSome(burst.data() + written, burst.size() - written);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void SplitEchoParse(benchmark::State& state) {
    const std::string burst = makeBurst(kBurstLines);
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Session>();
        state.ResumeTiming();
        s->sock.SplitLines(burst.data(), burst.size());
        benchmark::DoNotOptimize(s->statusLog.lineCount());
        state.PauseTiming();
        if (s->statusLog.lineCount() != kBurstLines) state.SkipWithError("lines lost");
        s.reset();
        state.ResumeTiming();
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations()) * kBurstLines, benchmark::Counter::kIsRate);
}

void DispatchOnly(benchmark::State& state) {
    const std::string burst = makeBurst(kBurstLines);
    std::vector<std::pair<size_t, size_t>> lines;
    for (size_t start = 0; start < burst.size();) {
        size_t end = burst.find("\r\n", start) + 2;
        lines.emplace_back(start, end - start);
        start = end;
    }
    Session s;
    for (auto _ : state)
        for (const auto& [start, length] : lines) s.sock.DispatchLine(burst.data() + start, length);
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations()) * lines.size(), benchmark::Counter::kIsRate);
}

void runSocketBurst(benchmark::State& state, bool showLog) {
    const std::string burst = makeBurst(kBurstLines);
    int64_t storeBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Session>();
        ServerEnd server;
        std::unique_ptr<OutputView> view;
        if (showLog) {
            view = std::make_unique<OutputView>(s->statusLog);
            view->resize(800, 600);
            view->show();
        }
        if (!connectSession(*s, server)) {
            state.SkipWithError("no loopback connection");
            break;
        }
        QCoreApplication::processEvents();
        const int64_t before = s->statusLog.lineCount();
        state.ResumeTiming();

        pump(*s, server, burst, before);
        // The view catches up with the end once; that paint is part of the cost.
        if (view) view->repaint();

        state.PauseTiming();
        storeBytes = s->statusLog.storageBytes();
        view.reset();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations()) * kBurstLines, benchmark::Counter::kIsRate);
    state.counters["store MB"] = double(storeBytes) / 1e6;
}

void LoopbackSocket(benchmark::State& state) {
    runSocketBurst(state, false);
}
void LoopbackShownLog(benchmark::State& state) {
    runSocketBurst(state, true);
}

BENCHMARK(SplitEchoParse)->Unit(benchmark::kMillisecond);
BENCHMARK(DispatchOnly)->Unit(benchmark::kMillisecond);
// The socket runs wait on the event loop: their rate is by the clock on the wall.
BENCHMARK(LoopbackSocket)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(LoopbackShownLog)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
