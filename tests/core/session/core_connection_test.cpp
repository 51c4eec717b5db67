// MainSock on real loopback sockets, with the test playing the server: registration, the send
// queue, disconnect, cancel and the ways a connect or a connection can fail.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <string>
#include <vector>

#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "support/LoopbackServer.h"
#include "support/MainSockHarness.h"

namespace quib {
namespace {

using test::LoopbackServer;
using test::MainSockHarness;

bool statusHas(const MainSockHarness& h, const std::string& utf8) {
    return h.statusText().find(cp949::fromUtf8(utf8)) != std::string::npos;
}

// Connects the harness's MainSock to the server and waits until both sides see it.
void connect(MainSockHarness& h, LoopbackServer& server) {
    ASSERT_TRUE(server.isListening());
    ASSERT_TRUE(h.sock.StartConnect("127.0.0.1", std::to_string(server.port())));
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(h.waitForState(ConnectionState::Connected));
}

// Connects to a server that, like the old ones, does not know CAP: the negotiation is over and
// nothing the client writes waits for it.
void connectWithoutCap(MainSockHarness& h, LoopbackServer& server) {
    connect(h, server);
    ASSERT_TRUE(server.connection().send(":irc.test 421 * CAP :Unknown command\r\n"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return h.sock.capabilities().phase() == CapNegotiation::Phase::Done; }));
}

TEST(MainSockConnection, RegistersWithTheProfile) {
    struct Case {
        const char* name;
        std::string password, modeDigit, writtenBefore, expected;
    };
    const Case cases[] = {
        {"no password, visible", "", "0", "",
         "CAP LS 302\r\nNICK quibtest\r\nUSER quibuser 0 * :Quib Tester\r\n"},
        {"password, invisible", "sekrit", "8", "",
         "CAP LS 302\r\nPASS sekrit\r\nNICK quibtest\r\nUSER quibuser 8 * :Quib Tester\r\n"},
        // ... and the capability negotiation, which the server here does not know.
        {"a line written before connecting follows the registration", "", "0", "JOIN #early\r\n",
         "CAP LS 302\r\nNICK quibtest\r\nUSER quibuser 0 * :Quib Tester\r\nCAP END\r\n"
         "JOIN #early\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainSockHarness h;
        LoopbackServer server;
        h.profile.serverPassword = c.password;
        h.profile.modeDigit = c.modeDigit;
        ASSERT_TRUE(h.sock.CreateSocket());
        if (!c.writtenBefore.empty()) h.sock.Send("%s", c.writtenBefore.c_str());
        connect(h, server);
        auto& peer = server.connection();
        if (!c.writtenBefore.empty()) {
            ASSERT_TRUE(peer.waitForLine("USER "));
            EXPECT_EQ(peer.received().find("JOIN"), std::string::npos) << "before CAP END";
            ASSERT_TRUE(peer.send(":irc.test 421 * CAP :Unknown command\r\n"));
        }
        EXPECT_TRUE(peer.waitUntil([&] { return peer.received().size() >= c.expected.size(); }));
        EXPECT_EQ(peer.received(), c.expected);
        EXPECT_EQ(h.sock.OwnNick(), "quibtest");
        EXPECT_EQ(h.states, (std::vector{ConnectionState::Connecting, ConnectionState::Connected}));
        EXPECT_TRUE(h.sock.pendingOutput().empty());
    }
}

TEST(MainSockConnection, ReceivedLinesReachTheStatusLogInOrder) {
    MainSockHarness h;
    LoopbackServer server;
    ASSERT_TRUE(h.sock.CreateSocket());
    connect(h, server);
    auto& peer = server.connection();
    std::string burst;
    for (int i = 0; i < 4000; ++i)
        burst += ":irc.test 372 quibtest :- line " + std::to_string(i) + "\r\n";
    // The burst arrives in reads that cut lines at arbitrary places.  The PING before it is
    // answered, not shown.
    ASSERT_TRUE(peer.send("PING :tok\r\n" + burst));
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.statusLog.lineCount() == 4000; }, 10000))
        << h.statusLog.lineCount();
    EXPECT_TRUE(peer.waitForLine("PONG :tok"));
    std::vector<std::string> lines = h.statusLines();
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ(lines[size_t(i)], ":irc.test 372 quibtest :- line " + std::to_string(i));
}

// A line that opens a channel window is followed by a wait before the next line, so that
// the window paints on its own; what arrives meanwhile waits in the socket and nothing is
// lost or reordered.
TEST(MainSockConnection, ReadingWaitsAfterEachNewChannelWindow) {
    MainSockHarness h;
    LoopbackServer server;
    ASSERT_TRUE(h.sock.CreateSocket());
    connect(h, server);
    auto& peer = server.connection();
    ASSERT_TRUE(peer.waitForLine("USER").has_value());
    ASSERT_TRUE(peer.send(":irc.test 001 quibtest :Welcome\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.sock.registered(); }));

    constexpr int kJoins = 5;
    std::string burst;
    for (int i = 0; i < kJoins; ++i) burst += ":quibtest!u@h JOIN :#w" + std::to_string(i) + "\r\n";
    burst += "PING :first\r\n";
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(peer.send(burst));
    // More comes while the reading waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.windows.created() >= 1; }));
    ASSERT_TRUE(peer.send(":quibtest!u@h JOIN :#late\r\nPING :second\r\n"));
    ASSERT_TRUE(peer.waitForLine("PONG :first").has_value());
    EXPECT_GE(clock.elapsed(), kJoins * MainSock::kNewWindowPause.count());
    ASSERT_TRUE(peer.waitForLine("PONG :second").has_value());
    EXPECT_EQ(h.windows.created(), kJoins + 1);
    EXPECT_EQ(h.joinedChannels.rowCount(), kJoins + 1);
    EXPECT_NE(h.channel("#late"), nullptr);
}

// A read with more lines than one turn of the event loop may handle (here: the fewest, those
// before the first look at the clock) leaves the rest for the next turns, so the windows paint in
// between; none is lost or reordered, not even when the server closes the connection while lines
// still wait.
TEST(MainSockConnection, LinesBeyondTheReadSliceWaitForTheNextTurns) {
    for (bool closeAfter : {false, true}) {
        SCOPED_TRACE(closeAfter ? "the server closes after the lines" : "the connection stays");
        MainSockHarness h;
        LoopbackServer server;
        h.sock.setReadSlice(std::chrono::milliseconds(0));
        ASSERT_TRUE(h.sock.CreateSocket());
        connect(h, server);
        auto& peer = server.connection();
        ASSERT_TRUE(peer.waitForLine("USER").has_value());

        int turns = 0;
        QTimer turnCounter;
        QObject::connect(&turnCounter, &QTimer::timeout, [&] { ++turns; });
        turnCounter.start(0);
        std::vector<int> turnOfLine;
        QObject::connect(&h.statusLog, &LineStore::linesAppended,
                         [&] { turnOfLine.resize(size_t(h.statusLog.lineCount()), turns); });

        constexpr int kLines = 40;
        std::string burst;
        for (int i = 0; i < kLines; ++i)
            burst += ":irc.test 372 quibtest :- line " + std::to_string(i) + "\r\n";
        if (closeAfter) burst += "ERROR :Closing link (bye)\r\n";
        ASSERT_TRUE(peer.send(burst));
        if (closeAfter) peer.close();
        const int expected = kLines + (closeAfter ? 1 : 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return h.statusLog.lineCount() >= expected; }, 10000))
            << h.statusLog.lineCount();
        const std::vector<std::string> lines = h.statusLines();
        for (int i = 0; i < kLines; ++i)
            ASSERT_EQ(lines[size_t(i)], ":irc.test 372 quibtest :- line " + std::to_string(i));
        if (closeAfter) {
            EXPECT_EQ(lines[kLines], "ERROR :Closing link (bye)");
            EXPECT_TRUE(h.waitForState(ConnectionState::Idle));
        } else {
            // A few lines a turn: the event loop ran between any line and the one a clock
            // reading later (the read and the first held lines may share the turn the read
            // came in).  The store tells of new lines a little later than it takes them.
            ASSERT_TRUE(QTest::qWaitFor([&] { return turnOfLine.size() >= size_t(kLines); }));
            const int step = int(Connection::kLinesPerClockRead);
            for (int i = 2 * step; i < kLines; ++i)
                EXPECT_LT(turnOfLine.at(size_t(i - step)), turnOfLine.at(size_t(i)))
                    << "line " << i << " " << ::testing::PrintToString(turnOfLine);
        }
    }
}

TEST(MainSockConnection, RefusedOutputWaitsAndGoesOutInOrderOnce) {
    MainSockHarness h;
    LoopbackServer server(4096);  // a small window, and the test does not read for a while
    ASSERT_TRUE(h.sock.CreateSocket());
    connectWithoutCap(h, server);
    auto& peer = server.connection();
    std::string expected =
        "CAP LS 302\r\nNICK quibtest\r\nUSER quibuser 0 * :Quib Tester\r\nCAP END\r\n";
    const std::string filler(4000, 'f');
    int written = 0;
    for (; written < 20000 && h.sock.canSend(); ++written) {
        h.sock.Send("PRIVMSG #q :%d %s\r\n", written, filler.c_str());
        expected += "PRIVMSG #q :" + std::to_string(written) + " " + filler + "\r\n";
    }
    ASSERT_FALSE(h.sock.canSend()) << "the socket never refused output";
    EXPECT_FALSE(h.sock.pendingOutput().empty());
    for (int i = 0; i < 3; ++i) {
        h.sock.Send("PRIVMSG #q :after %d\r\n", i);
        expected += "PRIVMSG #q :after " + std::to_string(i) + "\r\n";
    }
    EXPECT_TRUE(peer.waitUntil([&] { return peer.received().size() >= expected.size(); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.sock.canSend(); }));
    EXPECT_TRUE(peer.received() == expected)
        << "received " << peer.received().size() << " bytes, expected " << expected.size();
    EXPECT_TRUE(h.sock.pendingOutput().empty());
    EXPECT_EQ(h.prompter.messages.size(), 0u);
}

TEST(MainSockConnection, ServerThatNeverReadsEndsTheConnection) {
    MainSockHarness h;
    LoopbackServer server(4096);
    ASSERT_TRUE(h.sock.CreateSocket());
    connectWithoutCap(h, server);
    const std::string filler(8000, 'f');
    const auto linesBefore = h.statusLog.lineCount();
    for (int i = 0; i < 4000 && h.statusLog.lineCount() == linesBefore; ++i)
        h.sock.Send("PRIVMSG #q :%s\r\n", filler.c_str());
    EXPECT_LE(h.sock.pendingOutput().size(), size_t(1) << 20);
    EXPECT_TRUE(h.waitForState(ConnectionState::Idle));
    EXPECT_TRUE(statusHas(h, "서버가 받지 않은 내용이 너무 많이 쌓여 접속을 끊었습니다."))
        << h.statusText();
    EXPECT_TRUE(server.connection().waitForClose());
}

TEST(MainSockConnection, OverlongOutputIsCutAndStillEndsTheLine) {
    const std::string hangul = "\xB0\xA1";  // one two-byte character
    std::string korean = "AB";
    for (int i = 0; i < 5000; ++i) korean += hangul;
    std::string koreanCut = "AB";
    for (int i = 0; i < 4093; ++i) koreanCut += hangul;
    struct Case {
        const char* name;
        std::string text, expected;
    };
    const Case cases[] = {
        {"fits exactly", std::string(8189, 'a'), std::string(8189, 'a') + "\r\n"},
        {"ASCII cut", std::string(9000, 'a'), std::string(8189, 'a') + "\r\n"},
        {"cut between characters", korean, koreanCut + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainSockHarness h;  // not connected: what would be sent waits in pendingOutput
        h.sock.Send("%s\r\n", c.text.c_str());
        EXPECT_EQ(h.sock.pendingOutput(), c.expected);
    }
    MainSockHarness h;
    h.sock.Send(nullptr);
    EXPECT_EQ(h.sock.pendingOutput(), "");
}

// At the program's end the QUIT goes out at once and the server gets a bounded wait to close:
// a server that never closes cannot hold the end of the program.
TEST(MainSockConnection, TheGoodbyeAtTheEndWaitsNoLongerThanItsBound) {
    MainSockHarness h;
    LoopbackServer server;
    ASSERT_TRUE(h.sock.CreateSocket());
    connect(h, server);
    const auto start = std::chrono::steady_clock::now();
    h.sock.quitForExit(std::chrono::milliseconds(300));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::seconds(2));
    auto& peer = server.connection();
    EXPECT_TRUE(peer.waitForLine("QUIT :Quib Version Alpha 1").has_value());
    // Our side of the stream has ended.
    EXPECT_TRUE(peer.waitForClose());
}

TEST(MainSockConnection, DisconnectSendsQuitAndStartsAfresh) {
    MainSockHarness h;
    LoopbackServer server;
    ASSERT_TRUE(h.sock.CreateSocket());
    connect(h, server);
    h.joinedChannels.append("#a");
    h.sock.Windows().add("#a");
    // The server accepted us; the nick in force is kept for the next start.
    ASSERT_TRUE(server.connection().send(":irc.test 001 welcomed :Welcome\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.sock.registered(); }));
    h.sock.setOwnNick("renamed");
    h.states.clear();

    h.sock.DisconnectExecute();
    // Everything is done by the time the action returns.
    EXPECT_EQ(h.sock.state(), ConnectionState::Idle);
    EXPECT_EQ(h.states, std::vector{ConnectionState::Idle});
    EXPECT_EQ(h.joinedChannels.count(), 0);
    EXPECT_TRUE(h.sock.Windows().empty());
    EXPECT_EQ(h.windows.closed(), 1);
    EXPECT_EQ(IniFile(h.install.paths().settingsIni()).readString("MyInfo", "NickName", ""),
              "renamed");
    auto& peer = server.connection();
    EXPECT_TRUE(peer.waitForLine("QUIT").has_value());
    EXPECT_NE(peer.received().find("QUIT :Quib Version Alpha 1\r\n"), std::string::npos);
    EXPECT_TRUE(peer.waitForClose());

    // The fresh socket connects again.
    connect(h, server);
    EXPECT_TRUE(server.connection().waitForLine("NICK quibtest").has_value());
}

TEST(MainSockConnection, CancelSendsNothingAndStartsAfresh) {
    MainSockHarness h;
    LoopbackServer server;
    ASSERT_TRUE(h.sock.CreateSocket());
    ASSERT_TRUE(h.sock.StartConnect("127.0.0.1", std::to_string(server.port())));
    EXPECT_EQ(h.sock.state(), ConnectionState::Connecting);
    h.sock.CancelConnectExecute();
    EXPECT_EQ(h.sock.state(), ConnectionState::Idle);
    // Loopback usually completes the handshake at once; then the server sees only the close.
    if (server.accept(1000)) {
        EXPECT_TRUE(server.connection().waitForClose());
        EXPECT_EQ(server.connection().received(), "");
    }
    // No connect event of the cancelled socket moves the state any more.
    EXPECT_FALSE(QTest::qWaitFor([&] { return h.sock.state() != ConnectionState::Idle; }, 100));

    connect(h, server);
    EXPECT_TRUE(server.connection().waitForLine("NICK quibtest").has_value());
}

// The failure ends the attempt: the state line must not go on saying "주소 찾는 중".
TEST(MainSockConnection, UnknownHostIsLoggedAndEndsTheAttempt) {
    MainSockHarness h;
    ASSERT_TRUE(h.sock.CreateSocket());
    ASSERT_TRUE(h.sock.StartConnect("no-such-host.invalid", "6667"));
    EXPECT_EQ(h.sock.state(), ConnectionState::LookingUp);
    ASSERT_TRUE(h.waitForState(ConnectionState::Idle, 30000));
    EXPECT_EQ(h.statusLines(),
              std::vector<std::string>{cp949::fromUtf8("접속실패.. 주소를 찾을수 없습니다.")});
    EXPECT_EQ(h.states, (std::vector{ConnectionState::LookingUp, ConnectionState::Idle}));
    EXPECT_FALSE(h.ticker.running());
    EXPECT_TRUE(h.prompter.messages.empty());
}

TEST(MainSockConnection, RefusedConnectIsExplainedAndReturnsToIdle) {
    MainSockHarness h;
    uint16_t port;
    {
        LoopbackServer closed;
        port = closed.port();
    }
    ASSERT_TRUE(h.sock.CreateSocket());
    ASSERT_TRUE(h.sock.StartConnect("127.0.0.1", std::to_string(port)));
    ASSERT_TRUE(h.waitForState(ConnectionState::Idle));
    ASSERT_EQ(h.prompter.messages.size(), 1u);
    EXPECT_EQ(
        h.prompter.messages[0].text,
        cp949::fromUtf8("서버에 연결하지 못했습니다: 연결이 거부되었습니다 (Connection refused)"));
    EXPECT_EQ(h.prompter.messages[0].caption, cp949::fromUtf8("접속 오류"));
    EXPECT_TRUE(statusHas(
        h, "접속실패.. 서버에 연결하지 못했습니다: 연결이 거부되었습니다 (Connection refused)"))
        << h.statusText();
    EXPECT_EQ(h.states, (std::vector{ConnectionState::Connecting, ConnectionState::Idle}));

    LoopbackServer server;
    connect(h, server);
}

TEST(MainSockConnection, ServerCloseOrResetEndsTheConnection) {
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "orderly close");
        MainSockHarness h;
        LoopbackServer server;
        ASSERT_TRUE(h.sock.CreateSocket());
        connect(h, server);
        h.joinedChannels.append("#a");
        h.sock.Windows().add("#a");
        auto& peer = server.connection();
        ASSERT_TRUE(peer.waitForLine("USER").has_value());
        if (reset)
            peer.resetConnection();
        else
            peer.close();
        EXPECT_TRUE(h.waitForState(ConnectionState::Idle));
        EXPECT_EQ(h.joinedChannels.count(), 0);
        EXPECT_TRUE(h.sock.Windows().empty());
        // Never welcomed: the server accepted no nick, so none is written for the next start.
        EXPECT_EQ(IniFile(h.install.paths().settingsIni()).readString("MyInfo", "NickName", ""),
                  "");
        EXPECT_EQ(h.prompter.messages.size(), 0u);
        connect(h, server);
    }
}

// A server that reads one line per interval and drops a client with more than 20 lines unread
// ("Excess Flood"), on a tenth of the usual clock: a 30-line paste goes out paced, all of it in
// order, and a PING in the middle is answered at once.  Unpaced, the same paste floods.
TEST(MainSockConnection, APacedPasteStaysWithinTheServersFloodLimit) {
    using namespace std::chrono_literals;
    constexpr auto kInterval = 200ms;  // the client's pace, a tenth of the usual 2 s
    constexpr double kServerReadsPerSecond = 1.0 / 0.2;
    constexpr int kUnreadLimit = 20;
    for (const bool paced : {true, false}) {
        SCOPED_TRACE(paced ? "paced" : "unpaced");
        MainSockHarness h;
        LoopbackServer server;
        connectWithoutCap(h, server);
        auto& peer = server.connection();
        ASSERT_TRUE(peer.send(":irc.test 001 quibtest :Welcome\r\n"));
        ASSERT_TRUE(peer.waitForLine("USERHOST"));
        h.sock.setSendInterval(paced ? std::chrono::milliseconds(kInterval) : 0ms);

        QElapsedTimer clock;
        clock.start();
        const size_t before = peer.received().size();
        for (int i = 1; i <= 30; ++i) h.sock.Send("PRIVMSG #c :line %d\r\n", i);
        // The server's count: lines received, less what it has read at its own rate.
        int received = 0, worstUnread = 0;
        qint64 pongMs = -1, pingAt = -1;
        const auto account = [&] {
            const std::string got = peer.received().substr(before);
            received = int(std::count(got.begin(), got.end(), '\n'));
            const int read = 1 + int(double(clock.elapsed()) / 1000.0 * kServerReadsPerSecond);
            worstUnread = std::max(worstUnread, received - read);
            if (pingAt < 0 && clock.elapsed() > 1000) {
                pingAt = clock.elapsed();
                EXPECT_TRUE(peer.send("PING :mid\r\n"));
            }
            if (pingAt >= 0 && pongMs < 0 && got.find("PONG :mid") != std::string::npos)
                pongMs = clock.elapsed() - pingAt;
            return received >= 31 || (!paced && received >= 30 && clock.elapsed() > 1200);
        };
        ASSERT_TRUE(peer.waitUntil(account, 15000)) << received;
        if (!paced) {
            EXPECT_GT(worstUnread, kUnreadLimit);  // the fault the pace is there for
            continue;
        }
        EXPECT_LE(worstUnread, kUnreadLimit);
        ASSERT_GE(pongMs, 0);
        EXPECT_LT(pongMs, 100);  // PONG never waits behind the paste
        std::string expected;
        for (int i = 1; i <= 30; ++i) expected += "PRIVMSG #c :line " + std::to_string(i) + "\r\n";
        std::string got = peer.received().substr(before);
        const size_t pong = got.find("PONG :mid\r\n");
        ASSERT_NE(pong, std::string::npos);
        got.erase(pong, std::string("PONG :mid\r\n").size());
        EXPECT_EQ(got, expected);
        EXPECT_GE(clock.elapsed(), 25 * 200 - 200);  // five at once, then one per interval
        EXPECT_EQ(h.sock.linesWaiting(), 0u);
    }
}

}  // namespace
}  // namespace quib
