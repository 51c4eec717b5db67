// The life of a connection beyond one socket: the nicks tried while the server refuses ours,
// the waits between reconnection attempts, and a lost connection that keeps its channel
// windows, tries again on the ticker and joins the kept channels after the welcome.
#include <gtest/gtest.h>

#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "core/session/NickRetry.h"
#include "core/session/ReconnectBackoff.h"
#include "support/LoopbackServer.h"
#include "core/session/ConnectionStatusText.h"
#include "support/MainSockHarness.h"

namespace quib {
namespace {

using test::LoopbackServer;
using test::MainSockHarness;

bool statusHas(const MainSockHarness& h, const std::string& utf8) {
    return h.statusText().find(cp949::fromUtf8(utf8)) != std::string::npos;
}

bool containsText(const std::vector<std::string>& lines, const std::string& utf8) {
    const std::string wanted = cp949::fromUtf8(utf8);
    for (const std::string& line : lines)
        if (line.find(wanted) != std::string::npos) return true;
    return false;
}

std::vector<std::string> triedNicks(const std::string& nick, const std::string& alt) {
    NickRetry retry(nick, alt);
    std::vector<std::string> tried;
    while (std::optional<std::string> next = retry.next()) tried.push_back(*next);
    return tried;
}

TEST(NickRetry, AlternativeThenDigitsThenNothing) {
    const std::vector<std::string> digits = {"nick1", "nick2", "nick3", "nick4", "nick5",
                                             "nick6", "nick7", "nick8", "nick9"};
    std::vector<std::string> withAlt = {"other"};
    withAlt.insert(withAlt.end(), digits.begin(), digits.end());
    EXPECT_EQ(triedNicks("nick", "other"), withAlt);
    // No alternative, or one that is the refused nick itself: straight to the digits.
    EXPECT_EQ(triedNicks("nick", ""), digits);
    EXPECT_EQ(triedNicks("nick", "nick"), digits);
    EXPECT_TRUE(triedNicks("", "").empty());
}

TEST(NickRetry, TheDigitSurvivesALongKoreanNick) {
    // 21 two-byte characters and one ASCII byte: 43 bytes, then 31 characters: 63 bytes.
    std::string nick;
    for (int i = 0; i < 31; ++i) nick += cp949::fromUtf8("한");
    nick += "x";
    NickRetry retry(nick, "");
    const std::string first = *retry.next();
    ASSERT_LE(first.size(), size_t(NickRetry::kNickBytes));
    EXPECT_EQ(first.back(), '1');
    // Cut on a character boundary: every byte before the digit pairs into whole characters.
    EXPECT_EQ(first.substr(0, first.size() - 1), nick.substr(0, 62));
}

TEST(ReconnectBackoff, DoublesUpToSixtyAndStartsAgainAfterReset) {
    ReconnectBackoff backoff;
    std::vector<int> waits;
    for (int i = 0; i < 8; ++i) waits.push_back(backoff.nextSeconds());
    EXPECT_EQ(waits, (std::vector{2, 4, 8, 16, 32, 60, 60, 60}));
    backoff.reset();
    EXPECT_EQ(backoff.nextSeconds(), 2);
}

// ---- on loopback sockets, the test playing the server ----

class ConnectionLife : public ::testing::Test {
protected:
    ConnectionLife() {
        h.profile.serverPort = std::to_string(server.port());
        h.profile.altNickName = "quibalt";
        h.sock.CreateSocket();
    }

    // Connects and reads the registration.
    void connect() {
        ASSERT_TRUE(h.sock.StartConnect(h.profile.serverAddress, h.profile.serverPort));
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(h.waitForState(ConnectionState::Connected));
        ASSERT_TRUE(peer().waitForLine("USER "));
    }
    test::PosixStream& peer() { return server.connection(); }
    void say(const std::string& line) { ASSERT_TRUE(peer().send(line + "\r\n")); }
    bool waitForStatus(const std::string& utf8) {
        return QTest::qWaitFor([&] { return statusHas(h, utf8); }, 5000);
    }
    std::string savedNick() {
        return IniFile(h.install.paths().settingsIni()).readString("MyInfo", "NickName", "");
    }

    // Welcomed as quibtest, in #a and in #b (which has the key "sesame").
    void connectAndJoin() {
        connect();
        say(":irc.test 001 quibtest :Welcome");
        say(":quibtest!u@h JOIN :#a");
        say(":quibtest!u@h JOIN :#b");
        say(":op!u@h MODE #b +k sesame");
        say(":irc.test 353 quibtest = #a :quibtest @alice");
        say(":irc.test 366 quibtest #a :End of NAMES");
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return h.channel("#b") && h.channel("#b")->state.key() == "sesame" &&
                   h.channel("#a")->state.members().size() == 2;
        }));
    }

    MainSockHarness h;
    LoopbackServer server;
};

TEST_F(ConnectionLife, RefusedNicksAreRetriedAndTheAcceptedOneIsKept) {
    connect();
    struct Step {
        std::string refusal;   // the server's reply to the nick last sent
        std::string expected;  // the NICK line we answer with
        std::string status;    // the readable line in the status window
    };
    const Step steps[] = {
        {":irc.test 433 * quibtest :Nickname already in use", "NICK quibalt",
         "닉네임 \"quibtest\"을(를) 쓸 수 없습니다 (Nickname already in use). \"quibalt\"(으)로 "
         "다시 시도합니다."},
        {":irc.test 433 * quibalt :Nickname already in use", "NICK quibtest1",
         "\"quibtest1\"(으)로 다시 시도합니다."},
        {":irc.test 432 * quibtest1 :Erroneous Nickname", "NICK quibtest2",
         "닉네임 \"quibtest1\"을(를) 쓸 수 없습니다 (Erroneous Nickname)."},
        {":irc.test 436 * quibtest2 :Nickname collision KILL", "NICK quibtest3",
         "닉네임 \"quibtest2\"을(를) 쓸 수 없습니다 (Nickname collision KILL)."},
        {":irc.test 437 * quibtest3 :Nick/channel is temporarily unavailable", "NICK quibtest4",
         "\"quibtest4\"(으)로 다시 시도합니다."},
        // A server that finds no nick in Korean letters answers the command, not the nick.
        {":irc.test 461 * NICK :Syntax error", "NICK quibtest5",
         "닉네임 \"quibtest4\"을(를) 쓸 수 없습니다 (Syntax error)."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.refusal);
        say(step.refusal);
        std::optional<std::string> line = peer().waitForLine("NICK ");
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, step.expected + "\r\n");
        EXPECT_TRUE(waitForStatus(step.status)) << h.statusText();
        // Never the "*" of the refusal.
        EXPECT_EQ(h.sock.OwnNick(), step.expected.substr(5));
    }
    // Nothing the server refused was kept for the next start.
    EXPECT_EQ(savedNick(), "");
    say(":irc.test 001 quibtest5 :Welcome");
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.sock.registered(); }));
    EXPECT_EQ(h.sock.OwnNick(), "quibtest5");
    EXPECT_EQ(savedNick(), "quibtest5");
    // After the welcome a refusal belongs to a /NICK the user typed: no retry.
    say(":irc.test 433 quibtest5 taken :Nickname already in use");
    say(":irc.test 461 quibtest5 JOIN :Not enough parameters");
    say("PING :after");
    ASSERT_TRUE(peer().waitForLine("PONG :after"));
    EXPECT_EQ(peer().received().find("NICK quibtest6"), std::string::npos);
    EXPECT_EQ(h.sock.OwnNick(), "quibtest5");
}

TEST_F(ConnectionLife, WhenEveryNickIsRefusedTheUserIsToldWhatToDo) {
    h.profile.altNickName.clear();
    connect();
    for (int digit = 0; digit <= 9; ++digit) {
        const std::string nick = digit == 0 ? "quibtest" : "quibtest" + std::to_string(digit);
        say(":irc.test 433 * " + nick + " :Nickname already in use");
    }
    EXPECT_TRUE(waitForStatus("더 시도할 닉네임이 없으니 접속을 끊고 닉네임을 바꿔 주세요."))
        << h.statusText();
    EXPECT_EQ(h.sock.OwnNick(), "quibtest9");
    EXPECT_EQ(h.sock.state(), ConnectionState::Connected);
}

TEST_F(ConnectionLife, ALostConnectionKeepsTheWindowsReconnectsAndRejoins) {
    struct Case {
        const char* name;
        std::vector<std::string> lastWords;  // what the server says before it closes
        bool reset;                          // a reset instead of an orderly close
        std::string reason;                  // shown in every kept window
    };
    const Case cases[] = {
        {"ERROR and close",
         {"ERROR :Closing connection: Ping timeout"},
         false,
         "Closing connection: Ping timeout"},
        {"KILL, then ERROR",
         {":oper!o@h KILL quibtest :flooding", "ERROR :Killed"},
         false,
         "oper: flooding"},
        {"plain close", {}, false, "서버가 접속을 닫았습니다"},
        {"reset", {}, true, "접속이 리셋되었습니다"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.sock.CancelConnectExecute();
        h.windows.journal.clear();
        connectAndJoin();
        Channel* a = h.channel("#a");
        Channel* b = h.channel("#b");
        const int64_t linesBefore = a->state.lines().lineCount();

        for (const std::string& line : c.lastWords) {
            say(line);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return h.statusText().find(line) != std::string::npos; }));
        }
        // Read what the client sent, so that the close is an orderly one and not a reset.
        peer().readAvailable();
        if (c.reset)
            peer().resetConnection();
        else
            peer().close();
        ASSERT_TRUE(h.waitForState(ConnectionState::ReconnectWait)) << h.statusText();

        // The windows and their lines stay; each says why.
        EXPECT_EQ(h.channel("#a"), a);
        EXPECT_EQ(h.channel("#b"), b);
        EXPECT_EQ(h.windows.closed(), 0);
        EXPECT_EQ(a->state.lines().lineCount(), linesBefore + 1);
        for (const char* name : {"#a", "#b"}) {
            ASSERT_FALSE(h.window(name)->lines.empty());
            EXPECT_TRUE(containsText({h.window(name)->lines.back()},
                                     "서버와의 접속이 끊어졌습니다 (" + c.reason + ")"))
                << h.window(name)->lines.back();
            EXPECT_TRUE(h.channel(name)->state.offline());
        }
        EXPECT_EQ(a->state.members().size(), 0);
        EXPECT_EQ(h.joinedChannels.rowCount(), 0);
        EXPECT_EQ(h.sock.reconnectSecondsLeft(), 2);
        EXPECT_TRUE(h.prompter.messages.empty());

        // Two seconds on the clock, then the same profile connects again.
        ASSERT_TRUE(h.ticker.tick());
        EXPECT_EQ(h.sock.reconnectSecondsLeft(), 1);
        EXPECT_EQ(h.sock.state(), ConnectionState::ReconnectWait);
        ASSERT_TRUE(h.ticker.tick());
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(h.waitForState(ConnectionState::Connected));
        ASSERT_TRUE(peer().waitForLine("NICK quibtest"));
        say(":irc.test 001 quibtest :Welcome back");
        // One line for both, the keyed channel first with its key in step.
        std::optional<std::string> join = peer().waitForLine("JOIN ");
        ASSERT_TRUE(join);
        EXPECT_EQ(*join, "JOIN #b,#a sesame\r\n");

        say(":quibtest!u@h JOIN :#a");
        say(":quibtest!u@h JOIN :#b");
        ASSERT_TRUE(QTest::qWaitFor([&] { return h.joinedChannels.rowCount() == 2; }));
        EXPECT_EQ(h.channel("#a"), a);  // the window is reused
        EXPECT_FALSE(a->state.offline());
        EXPECT_FALSE(b->state.offline());
        EXPECT_EQ(h.windows.created(), 2);
        EXPECT_FALSE(h.ticker.running());
    }
}

TEST_F(ConnectionLife, ChannelsPastTheWindowBoundAreJoinedAgainAfterADrop) {
    connect();
    say(":irc.test 001 quibtest :Welcome");
    say(":irc.test 005 quibtest CHANLIMIT=#:2 :are supported by this server");
    const std::vector<std::string> names = {"#a", "#b", "#c", "#d", "#e"};
    for (const std::string& name : names) say(":quibtest!u@h JOIN :" + name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.joinedChannels.rowCount() == 5; }));
    ASSERT_EQ(h.windows.created(), 2);  // #c, #d and #e are listed without a window

    peer().readAvailable();
    peer().close();
    ASSERT_TRUE(h.waitForState(ConnectionState::ReconnectWait));
    // One attempt fails before the welcome: what is to be joined again stays.
    for (int second = 0; second < 2; ++second) ASSERT_TRUE(h.ticker.tick());
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(peer().waitForLine("USER "));
    peer().close();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return h.sock.state() == ConnectionState::ReconnectWait && h.sock.reconnectSecondsLeft() == 4;
    }));
    for (int second = 0; second < 4; ++second) ASSERT_TRUE(h.ticker.tick());
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(peer().waitForLine("USER "));
    say(":irc.test 001 quibtest :Welcome back");
    // Those with a window and those without, on one line.
    const std::optional<std::string> join = peer().waitForLine("JOIN ");
    ASSERT_TRUE(join) << peer().received();
    EXPECT_EQ(*join, "JOIN #a,#b,#c,#d,#e\r\n");
    say("PING :done");
    ASSERT_TRUE(peer().waitForLine("PONG :done"));
    EXPECT_EQ(peer().received().find("JOIN #c\r\n"), std::string::npos);
}

// A user who was away is away again after an automatic reconnection, and the state keeps
// "자리비움" meanwhile; one who came back, or ended the connection, starts the next one present.
TEST_F(ConnectionLife, AwayOutlivesALostConnection) {
    struct Case {
        const char* name;
        std::vector<std::string> away;  // "/away" texts given before the drop, in order
        bool userEnds;                  // the user disconnects instead of a drop
        bool awayAgain;
    };
    const Case cases[] = {
        {"away", {"점심 먹으러"}, false, true},
        {"away, then back", {"lunch", ""}, false, false},
        {"away, then the user ends it", {"lunch"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connect();
        say(":irc.test 001 quibtest :Welcome");
        for (const std::string& text : c.away) {
            h.sock.setAway(cp949::fromUtf8(text));
            say(text.empty() ? ":irc.test 305 quibtest :You are no longer marked as being away"
                             : ":irc.test 306 quibtest :You have been marked as being away");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return h.sock.away() == !c.away.back().empty(); }));
        if (c.userEnds) {
            h.sock.DisconnectExecute();
            ASSERT_TRUE(h.waitForState(ConnectionState::Idle));
            h.sock.CreateSocket();
            ASSERT_TRUE(h.sock.StartConnect(h.profile.serverAddress, h.profile.serverPort));
        } else {
            peer().readAvailable();
            peer().close();
            ASSERT_TRUE(h.waitForState(ConnectionState::ReconnectWait));
            EXPECT_EQ(h.sock.away(), c.awayAgain);
            for (int second = 0; second < 60 && h.sock.state() == ConnectionState::ReconnectWait;
                 ++second)
                ASSERT_TRUE(h.ticker.tick());
        }
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(peer().waitForLine("USER "));
        say(":irc.test 001 quibtest :Welcome back");
        say("PING :done");
        ASSERT_TRUE(peer().waitForLine("PONG :done"));
        const std::string again = "AWAY :" + cp949::fromUtf8(c.away.front()) + "\r\n";
        EXPECT_EQ(peer().received().find("AWAY") != std::string::npos, c.awayAgain)
            << peer().received();
        if (c.awayAgain) {
            EXPECT_NE(peer().received().find(again), std::string::npos);
            say(":irc.test 306 quibtest :You have been marked as being away");
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return h.sock.away() == c.awayAgain; }));
        h.sock.DisconnectExecute();
        ASSERT_TRUE(h.waitForState(ConnectionState::Idle));
        h.sock.CreateSocket();
    }
}

TEST_F(ConnectionLife, FailedAttemptsWaitLongerWithoutABox) {
    connectAndJoin();
    server.stopListening();
    peer().close();
    ASSERT_TRUE(h.waitForState(ConnectionState::ReconnectWait));
    const size_t linesAfterDrop = h.window("#a")->lines.size();
    for (int wait : {2, 4, 8}) {
        SCOPED_TRACE(wait);
        ASSERT_EQ(h.sock.reconnectSecondsLeft(), wait);
        for (int second = 0; second < wait; ++second) ASSERT_TRUE(h.ticker.tick());
        // The refused connect comes back through the event loop and starts the next wait.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return h.sock.state() == ConnectionState::ReconnectWait &&
                   h.sock.reconnectSecondsLeft() == wait * 2;
        })) << h.statusText();
    }
    EXPECT_TRUE(h.prompter.messages.empty());
    // The failed attempts add no line to the windows.
    EXPECT_EQ(h.window("#a")->lines.size(), linesAfterDrop);
    EXPECT_TRUE(statusHas(h, "16초 뒤에 다시 접속합니다."));
}

TEST_F(ConnectionLife, TheUserEndsItAndTheWindowsClose) {
    struct Case {
        const char* name;
        bool whileWaiting;
        void (MainSock::*end)();
    };
    const Case cases[] = {
        {"disconnect while connected", false, &MainSock::DisconnectExecute},
        {"cancel while waiting to reconnect", true, &MainSock::CancelConnectExecute},
        {"disconnect while waiting to reconnect", true, &MainSock::DisconnectExecute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.windows.journal.clear();
        connectAndJoin();
        if (c.whileWaiting) {
            peer().close();
            ASSERT_TRUE(h.waitForState(ConnectionState::ReconnectWait));
        }
        (h.sock.*c.end)();
        EXPECT_EQ(h.sock.state(), ConnectionState::Idle);
        EXPECT_EQ(h.channel("#a"), nullptr);
        EXPECT_EQ(h.windows.closed(), 2);
        // Nothing comes back by itself.
        EXPECT_FALSE(h.ticker.running());
    }
}

// A server that takes the connection and never speaks IRC: the state line says "등록중", not
// "접속됨"; without a welcome the attempt ends with a line and the usual waits follow.
TEST_F(ConnectionLife, AServerThatNeverWelcomesEndsTheAttempt) {
    h.sock.setRegistrationTimeout(std::chrono::milliseconds(300));
    connect();
    EXPECT_EQ(connectionStatusText(h.sock.state(), "irc.test", "6667", 0, h.sock.registered()),
              test::k("irc.test:6667 등록중"));
    ASSERT_TRUE(h.waitForState(ConnectionState::ReconnectWait));
    EXPECT_TRUE(waitForStatus("접속을 받아들이지 않았습니다")) << h.statusText();
    EXPECT_TRUE(h.ticker.running());
    EXPECT_EQ(savedNick(), "");
    EXPECT_EQ(connectionStatusText(ConnectionState::Connected, "irc.test", "6667", 0, true),
              test::k("irc.test:6667 접속됨"));
}

TEST_F(ConnectionLife, AConnectionNeverWelcomedIsNotRetried) {
    connect();
    peer().close();
    ASSERT_TRUE(h.waitForState(ConnectionState::Idle));
    EXPECT_FALSE(h.ticker.running());
}

}  // namespace
}  // namespace quib
