// Messages to us, notices, CTCP requests and error replies to what the user typed.
#include <QCoreApplication>
#include <QTest>

#include "core/channel/ChannelCommands.h"
#include "support/MainSockHarness.h"
#include "support/TextCodes.h"

namespace quib::test {
namespace {

class PrivateTalk : public HandlerFixture {};

TEST_F(PrivateTalk, MessagesActionsAndNoticesToUsOpenOrReuseTheNicksWindow) {
    joinAsMe({"#c"});
    struct Case {
        const char* line;
        const char* nick;  // whose window, or "" for none
        std::string shown;
    };
    const Case cases[] = {
        {":bob!u@host.net PRIVMSG me :hello there", "bob", ircCodes("^B<bob>^B hello there\r\n")},
        {":BOB!u@host.net PRIVMSG me :again", "bob", ircCodes("^B<BOB>^B again\r\n")},
        {":bob!u@host.net PRIVMSG me :^AACTION waves^A", "bob", ircCodes("^C6* bob waves\r\n")},
        {":kim!u@host.net NOTICE me :\xBE\xC8\xB3\xE7", "kim",
         ircCodes("^B-kim-^B \xBE\xC8\xB3\xE7\r\n")},
        {":bob!u@host.net PRIVMSG me :^AVERSION^A", "", ""},
        {":bob!u@host.net PRIVMSG me :^ADCC CHAT chat 2130706433 5001^A", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        feed(ircCodes(c.line));
        if (*c.nick == '\0') continue;
        FakePrivateView* window = privateWindow(c.nick);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->shown);
        ASSERT_FALSE(window->lines.empty());
        EXPECT_EQ(window->lines.back(), c.shown);
    }
    EXPECT_EQ(privateForms.made, (std::vector<std::string>{"bob", "kim"}));
    EXPECT_EQ(sent(), "");  // nothing is ever answered
    EXPECT_TRUE(window("#c")->lines.empty());

    // A nick change takes the window along.
    feed(":bob!u@host.net NICK :robert");
    EXPECT_EQ(privateWindow("bob"), nullptr);
    ASSERT_NE(privateWindow("robert"), nullptr);
    feed(":robert!u@host.net PRIVMSG me :still me");
    EXPECT_EQ(privateForms.made.size(), 2u);
}

TEST_F(PrivateTalk, ServerNoticesAndCtcpRequestsBecomeReadableStatusLines) {
    joinAsMe({"#c"});
    feed(":irc.example.net NOTICE me :*** You are exempt from flood limits");
    feed(ircCodes(":bob!u@host.net PRIVMSG me :^AVERSION^A"));
    feed(ircCodes(":bob!u@host.net NOTICE me :^APING 12345^A"));
    const std::vector<std::string> lines = statusLines();
    auto has = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    // Beside each raw line, one readable line.
    EXPECT_TRUE(has("-irc.example.net- *** You are exempt from flood limits")) << statusText();
    EXPECT_TRUE(has(k("*** bob 님의 CTCP VERSION 요청 (응답하지 않습니다)"))) << statusText();
    EXPECT_TRUE(has(k("*** bob 님의 CTCP 응답: PING 12345"))) << statusText();
    EXPECT_EQ(privateWindow("bob"), nullptr);
    EXPECT_EQ(sent(), "");
}

TEST_F(PrivateTalk, ErrorRepliesShowWhereTheUserTyped) {
    joinAsMe({"#c", "#d"});
    sock.privateWindows()->open("kim");
    struct Case {
        const char* typedIn;  // the window's target, "" for the status window
        const char* reply;
        std::string shown;
    };
    const Case cases[] = {
        {"#c", ":irc.test 401 me bob :No such nick/channel",
         ircCodes("^C3") + k("*** bob: 그런 닉네임이나 채널이 없습니다.\r\n")},
        {"kim", ":irc.test 404 me #x :Cannot send to channel",
         ircCodes("^C3") +
             k("*** #x: 이 채널에 말할 수 없습니다. (말하기가 제한되었거나 채널 밖에서 보낼 수 "
               "없습니다)\r\n")},
        {"", ":irc.test 421 me FOO :Unknown command", ircCodes("^C3*** FOO: Unknown command\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const int64_t statusBefore = statusLog.lineCount();
        sock.typedLineSent(c.typedIn);
        feed(c.reply);
        const std::string typedIn = c.typedIn;
        if (typedIn.empty()) {
            // The readable line (the raw one is logged as it arrives from the socket).
            EXPECT_EQ(statusLog.lineCount() - statusBefore, 1);
            EXPECT_EQ(statusLines().back(), "*** FOO: Unknown command");
        } else if (typedIn[0] == '#') {
            ASSERT_FALSE(window(typedIn)->lines.empty());
            EXPECT_EQ(window(typedIn)->lines.back(), c.shown);
            EXPECT_TRUE(window("#d")->lines.empty());
        } else {
            ASSERT_FALSE(privateWindow(typedIn)->ownLines.empty());
            EXPECT_EQ(privateWindow(typedIn)->ownLines.back(), c.shown);
        }
    }
}

// What a channel window sends for the user (a key, a topic, a kick from the member list) is
// refused in that window, not only in the status log.
TEST_F(PrivateTalk, RefusalsOfAChannelWindowsActionsShowInIt) {
    joinAsMe({"#c", "#d"});
    ChannelCommands commands(sock, sock.Windows().findByName("#c")->state);
    const std::function<void()> actions[] = {[&] { commands.setKey("sekrit"); },
                                             [&] { commands.setTopic("new"); },
                                             [&] { commands.kick("bob"); }};
    for (const auto& act : actions) {
        window("#c")->lines.clear();
        sock.typedLineSent("#d");  // the user typed elsewhere before
        act();
        feed(":irc.test 482 me #c :You're not channel operator");
        ASSERT_FALSE(window("#c")->lines.empty());
        EXPECT_EQ(window("#c")->lines.back(),
                  ircCodes("^C3") + k("*** #c: 채널 관리자(@)만 할 수 있는 일입니다.\r\n"));
        EXPECT_TRUE(window("#d")->lines.empty());
    }
}

// Refusals of a join or a nick change, which a dialog may have asked for, are told in Korean
// where the user typed, or in the status window; a wrong key asks for the key and joins with it.
TEST_F(PrivateTalk, RefusedJoinsAndNickChangesAreToldInKorean) {
    joinAsMe({"#c"});
    struct Case {
        const char* typedIn;  // nullptr: nothing typed (a dialog)
        const char* reply;
        const char* shown;
    };
    const Case cases[] = {
        {"#c", ":irc.test 471 me #full :Cannot join channel (+l)",
         "*** #full: 채널 인원이 다 차서 들어갈 수 없습니다."},
        {nullptr, ":irc.test 473 me #inv :Cannot join channel (+i)",
         "*** #inv: 초대받은 사람만 들어갈 수 있는 채널입니다."},
        {nullptr, ":irc.test 474 me #ban :Cannot join channel (+b)",
         "*** #ban: 이 채널에서 금지(Ban)되어 들어갈 수 없습니다."},
        {nullptr, ":irc.test 405 me #eleventh :You have joined too many channels",
         "*** #eleventh: 이 서버에서 한 사람이 들어갈 수 있는 채널 수를 넘어서 더 들어갈 수 "
         "없습니다."},
        {nullptr, ":irc.test 433 me taken :Nickname already in use",
         "*** taken: 이미 다른 사람이 쓰고 있는 닉네임입니다."},
        {"#c", ":irc.test 433 me taken :Nickname already in use",
         "*** taken: 이미 다른 사람이 쓰고 있는 닉네임입니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        window("#c")->lines.clear();
        const int64_t statusBefore = statusLog.lineCount();
        if (c.typedIn) sock.typedLineSent(c.typedIn);
        feed(c.reply);
        if (c.typedIn) {
            ASSERT_EQ(window("#c")->lines.size(), 1u);
            EXPECT_EQ(window("#c")->lines.back(), ircCodes("^C3") + k(c.shown) + "\r\n");
        } else {
            ASSERT_EQ(statusLog.lineCount() - statusBefore, 1);
            EXPECT_EQ(statusLines().back(), k(c.shown));
            EXPECT_TRUE(window("#c")->lines.empty());
        }
        EXPECT_EQ(sock.OwnNick(), "me");
        // Let the typed window's memory lapse for the next case.
        sock.typedLineSent("");
        feed(":irc.test 421 me X :Unknown command");
    }

    sent();
    prompter.texts.push_back(QStringLiteral("sekrit"));
    feed(":irc.test 475 me #locked :Cannot join channel (+k)");
    EXPECT_EQ(statusLines().back(), k("*** #locked: 채널 암호가 맞지 않습니다."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.textQuestions.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(sent(), "JOIN #locked sekrit\r\n");
    // Cancelled: nothing is sent.
    feed(":irc.test 475 me #locked :Cannot join channel (+k)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.textQuestions.size() == 2; }));
    EXPECT_EQ(sent(), "");
}

}  // namespace
}  // namespace quib::test
