// PING, channel talk, CTCP and the lines that must change nothing.
#include <QRandomGenerator>
#include <QSignalSpy>

#include "support/MainSockHarness.h"

namespace quib::test {
namespace {

class Dispatch : public HandlerFixture {};

TEST_F(Dispatch, AnswersPingShowsTalkAndHandsDccRequestsOn) {
    struct Case {
        const char* line;
        std::string wantSent;
        std::string wantShown;  // in #c; other windows must stay empty
        std::string wantDcc;
        bool wantBox = false;
    };
    const Case cases[] = {
        {"PING :irc.test", "PONG :irc.test\r\n", "", ""},
        {"PING irc.test", "PONG :irc.test\r\n", "", ""},
        {"PING", "PONG :\r\n", "", ""},
        {"PiNg :x y", "PONG :x y\r\n", "", ""},
        {"PONG :irc.test", "", "", "", true},
        {"NOTICE AUTH :*** Looking up your hostname", "", "", ""},
        {":bob!u@host.net PRIVMSG #c :hello there ", "", "\x02<bob>\x02 hello there\r\n", ""},
        {":bob!u@host.net PRIVMSG #c :two  ", "", "\x02<bob>\x02 two \r\n", ""},
        {":bob!u@host.net PRIVMSG #c word", "", "\x02<bob>\x02 word\r\n", ""},
        {":bob!u@host.net PRIVMSG #c :\x01"
         "ACTION waves hi\x01",
         "",
         "\x03"
         "6* bob waves hi\r\n",
         ""},
        {":bob!u@host.net PRIVMSG #c :\x01"
         "ACTION\x01",
         "",
         "\x03"
         "6* bob \r\n",
         ""},
        {":bob!u@host.net PRIVMSG #c :\x01"
         "ACTION waves",
         "", "", ""},
        {":bob!u@host.net PRIVMSG #c :\x01VERSION\x01", "", "", ""},
        {":bob!u@host.net PRIVMSG #nowindow :hi", "", "", ""},
        {":bob!u@host.net PRIVMSG me :hello", "", "", ""},
        {":bob!u@host.net PRIVMSG me :\x01VERSION\x01", "", "", ""},
        {":bob!u@host.net PRIVMSG me :\x01PING 123\x01", "", "", ""},
        {":bob!u@host.net PRIVMSG me :\x01"
         "DCC SEND my file.txt 2130706433 5000 12\x01",
         "", "", "SEND|bob|DCC SEND my file.txt 2130706433 5000 12"},
        {":bob!u@host.net PRIVMSG me :\x01"
         "DCC CHAT chat 2130706433 5001\x01",
         "", "", "CHAT|bob|DCC CHAT chat 2130706433 5001"},
        {":bob!u@host.net PRIVMSG me :\x01"
         "DCC RESUME file.ext 5000 100",
         "", "", "RESUME|bob|DCC RESUME file.ext 5000 100"},
        {":bob!u@host.net PRIVMSG me :\x01"
         "DCC ACCEPT file.ext 5000 100\x01",
         "", "", "ACCEPT|bob|DCC ACCEPT file.ext 5000 100"},
        {":bob!u@host.net PRIVMSG me :\x01"
         "DCC send my file.txt 1 2 3\x01",
         "", "", ""},
        {":bob!u@host.net PRIVMSG me :\x01"
         "DCC RESUMEX a 1 2\x01",
         "", "", ""},
        {":bob!u@host.net PRIVMSG me :\x01"
         "dcc SEND a 1 2 3\x01",
         "", "", ""},
        {":bob!u@host.net NOTICE #c :hi", "", "\x02-bob-\x02 hi\r\n", ""},
        // A peer's no to our offer is a CTCP reply: in a NOTICE, never in a PRIVMSG.
        {":bob!u@host.net NOTICE me :\x01"
         "DCC REJECT SEND my file.txt\x01",
         "", "", "REJECT|bob|DCC REJECT SEND my file.txt"},
        {":bob!u@host.net NOTICE me :\x01"
         "DCC REJECT CHAT chat",
         "", "", "REJECT|bob|DCC REJECT CHAT chat"},
        {":bob!u@host.net NOTICE me :\x01"
         "DCC REJECTED CHAT chat\x01",
         "", "", ""},
        {":bob!u@host.net NOTICE me :\x01VERSION Quib\x01", "", "", ""},
        {":bob!u@host.net PRIVMSG me :\x01"
         "DCC REJECT CHAT chat\x01",
         "", "", ""},
        {":bob!u@host.net INVITE me :#elsewhere", "", "", ""},
        {":bob!u@host.net WALLOPS :x", "", "", ""},
    };
    joinAsMe({"#c", "#d"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        window("#c")->lines.clear();
        dcc.calls.clear();
        prompter.messages.clear();
        prompter.notices.clear();

        feed(c.line);

        EXPECT_EQ(sent(), c.wantSent);
        const std::vector<std::string> shown = window("#c")->lines;
        EXPECT_EQ(shown, c.wantShown.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.wantShown});
        EXPECT_TRUE(window("#d")->lines.empty());
        EXPECT_EQ(dcc.calls, c.wantDcc.empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{c.wantDcc});
        EXPECT_TRUE(prompter.messages.empty());
        ASSERT_EQ(prompter.notices.size(), c.wantBox ? 1u : 0u);
        if (c.wantBox) {
            EXPECT_EQ(prompter.notices[0].text, "Critical Error! (Ping Pong area)");
            EXPECT_EQ(prompter.notices[0].caption, k("오류"));
            prompter.closeNotices();
        }
    }
    EXPECT_EQ(window("#nowindow"), nullptr);
    EXPECT_EQ(joinedChannels.count(), 2);
}

// The status log shows what the server says once: its notices as their own note, not again
// raw, and none of its keep-alive PINGs.  Everything else comes raw, as it was received.
TEST_F(Dispatch, TheStatusLogShowsEachServerLineOnceAndNoPings) {
    struct Case {
        const char* line;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {":irc.test NOTICE * :*** Looking up your hostname",
         {"-irc.test- *** Looking up your hostname"}},
        {"@time=2026-01-01T00:00:00.000Z :irc.test NOTICE me :tagged", {"-irc.test- tagged"}},
        {":irc.test NOTICE me hello", {"-irc.test- hello"}},
        {"PING :irc.test", {}},
        {"ping :irc.test", {}},
        {":irc.test PING :irc.test", {}},
        // Quib pings no one itself: a PONG answers the user's /PING.
        {":irc.test PONG irc.test :token", {":irc.test PONG irc.test :token"}},
        // Lines no handler turns into a note stay raw.
        {"NOTICE AUTH :*** Checking ident", {"NOTICE AUTH :*** Checking ident"}},
        {":irc.test NOTICE :short", {":irc.test NOTICE :short"}},
        {":irc.test notice me :lower case", {":irc.test notice me :lower case"}},
        {":irc.test 372 me :- motd", {":irc.test 372 me :- motd"}},
        {":irc.test WALLOPS :ops", {":irc.test WALLOPS :ops"}},
    };
    joinAsMe({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        statusLog.clear();
        read(std::string(c.line) + "\r\n");
        EXPECT_EQ(statusLines(), c.shown);
    }
}

// An invitation that names us is told (where the user looks, once a window listens; in the
// status window without one) so that the user can join; others are not.
TEST_F(Dispatch, AnInvitationToUsIsTold) {
    joinAsMe({});
    ASSERT_TRUE(sock.ignoreList()->add("mallory"));
    struct Case {
        const char* line;
        const char* told;  // nullptr: no invitation told
    };
    const Case cases[] = {
        {":bob!u@host.net INVITE me :#elsewhere",
         "*** bob 님이 #elsewhere 채널로 초대하셨습니다. ***"},
        {":bob!u@host.net INVITE ME #plain", "*** bob 님이 #plain 채널로 초대하셨습니다. ***"},
        {":bob!u@host.net INVITE other :#x", nullptr},
        {":bob!u@host.net INVITE me :nochannel", nullptr},
        {":bob!u@host.net INVITE me", nullptr},
        {":mallory!u@host.net INVITE me :#spam", nullptr},  // the ignore list's own note only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        statusLog.clear();
        feed(c.line);
        const std::vector<std::string> lines = statusLines();
        if (c.told) {
            EXPECT_EQ(lines, std::vector<std::string>{k(c.told)});
        } else {
            for (const std::string& line : lines)
                EXPECT_EQ(line.find(k("초대")), std::string::npos) << line;
        }
        EXPECT_TRUE(sent().empty()) << "nothing is joined without the user";
    }

    QSignalSpy told(&sock, &MainSock::invitedTo);
    statusLog.clear();
    feed(":bob!u@host.net INVITE me :#elsewhere");
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.at(0).at(0).toByteArray(), "bob");
    EXPECT_EQ(told.at(0).at(1).toByteArray(), "#elsewhere");
    EXPECT_EQ(statusLog.lineCount(), 0) << "the window listening shows it";
}

TEST_F(Dispatch, DisplayLinesAreCutOnACharacterAndStillEndTheLine) {
    joinAsMe({"#c"});
    // A Korean message (two bytes a character) longer than any display line: the text is cut
    // to the message width first, and a format filled past the line width is cut whole
    // characters only.
    const std::string korean = k("가");
    std::string longText;
    while (longText.size() < 700) longText += korean;
    feed(":bob!u@host.net PRIVMSG #c :" + longText);
    ASSERT_EQ(window("#c")->lines.size(), 1u);
    const std::string& shown = window("#c")->lines[0];
    EXPECT_EQ(shown.substr(0, 8), "\x02<bob>\x02 ");
    const std::string text = shown.substr(8, shown.size() - 10);
    EXPECT_EQ(text.size() % 2, 0u);
    EXPECT_LE(text.size(), 511u);
    EXPECT_EQ(text, longText.substr(0, text.size()));
    EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");

    std::string huge;
    while (huge.size() < 9000) huge += korean;
    huge = "a" + huge;  // odd start, so a byte cut would split a character
    sock.ShowLine("#c", "%s%s\r\n", "", huge.c_str());
    const std::string& cut = window("#c")->lines.back();
    EXPECT_LE(cut.size(), 8191u);
    EXPECT_GE(cut.size(), 8188u);
    EXPECT_EQ(cut.substr(cut.size() - 2), "\r\n");
    EXPECT_EQ(cut.substr(0, cut.size() - 2), huge.substr(0, cut.size() - 2));
    EXPECT_EQ((cut.size() - 2 - 1) % 2, 0u);

    sock.ShowLine("#elsewhere", "%s\r\n", "x");
    EXPECT_EQ(window("#elsewhere"), nullptr);

    // A channel name longer than a nick still finds its window.
    const std::string longName = "#" + std::string(100, 'n');
    feed(":me!u@host.net JOIN :" + longName);
    feed(":bob!u@host.net PRIVMSG " + longName + " :hi");
    ASSERT_NE(window(longName), nullptr);
    EXPECT_EQ(window(longName)->lines.back(), "\x02<bob>\x02 hi\r\n");
}

// One Send is one protocol line: a line break pasted into a one-line box must not become a
// second command.
TEST_F(Dispatch, LineBreaksInsideSentTextNeverStartAnotherLine) {
    const std::string pasted = "hi\r\nQUIT :bye\nNICK x\r";
    sock.Send("PRIVMSG %s :%s\r\n", "bob", pasted.c_str());
    EXPECT_EQ(sent(), "PRIVMSG bob :hi  QUIT :bye NICK x \r\n");
}

TEST_F(Dispatch, OwnOffersBecomeRecordsThatTheDccSideStarts) {
    sock.StartDccOffer("SCHT", "bob");
    sock.StartDccOffer("SSND", "carol");
    EXPECT_EQ(dcc.calls,
              (std::vector<std::string>{"START|SCHT|bob|chat|0", "START|SSND|carol||1"}));
    ASSERT_NE(dccService.records().findById(1), nullptr);
    EXPECT_EQ(dccService.records().findById(1)->peerNick, "carol");

    // While nothing takes offers, none is left behind in the list.
    sock.setDccHandler(nullptr);
    sock.StartDccOffer("SCHT", "dave");
    EXPECT_EQ(dccService.records().findById(2), nullptr);
}

}  // namespace
}  // namespace quib::test

namespace quib::test {
namespace {

// Lines stitched at random from the pieces of real ones, odd bytes included: whatever they
// say, every shown line stays within the line width and ends the line, and no window is
// created without a name.
TEST_F(Dispatch, AnyMixOfServerLinePiecesIsHandledSafely) {
    const std::vector<std::string> prefixes = {
        ":me!u@host.net", ":bob!u@host.net", ":irc.test", "PING", "P", ":", ":a!b@c.d"};
    const std::vector<std::string> commands = {"PRIVMSG",
                                               "NOTICE",
                                               "JOIN",
                                               "PART",
                                               "QUIT",
                                               "MODE",
                                               "TOPIC",
                                               "KICK",
                                               "NICK",
                                               "INVITE",
                                               "324",
                                               "332",
                                               "333",
                                               "353",
                                               "366",
                                               "367",
                                               "368",
                                               "001",
                                               "99999999999999999999",
                                               ""};
    const std::vector<std::string> pieces = {"#c",     "#d",
                                             "me",     "bob",
                                             ":",      "::",
                                             ":\x01",  "\x01",
                                             "ACTION", "DCC",
                                             "SEND",   "CHAT",
                                             "=",      "@",
                                             "+",      "+o",
                                             "-v+l",   "+ooovvvkkklll",
                                             "+tnkl",  "*",
                                             "10",     "-5",
                                             ":@bob",  "\xB0\xA1",
                                             "\xB0",   std::string(300, 'x'),
                                             "",       " "};
    QRandomGenerator random(99);
    auto any = [&random](const std::vector<std::string>& from) {
        return from[size_t(random.bounded(int(from.size())))];
    };
    joinAsMe({"#c", "#d"});
    for (int i = 0; i < 20000; ++i) {
        const std::string prefix = any(prefixes);
        std::string line = prefix + " " + any(commands);
        if (prefix == ":irc.test") line += " me";
        if (random.bounded(4) != 0) line += random.bounded(2) ? " #c" : " #d";
        const int count = random.bounded(12);
        for (int p = 0; p < count; ++p) line += (random.bounded(6) == 0 ? "" : " ") + any(pieces);
        feed(line);
        if (i % 500 == 0) {
            feed(":irc.test 001 me :Welcome");
            feed(":me!u@host.net JOIN :#c");
            feed(":me!u@host.net JOIN :#d");
        }
    }
    EXPECT_GT(windows.everyLine.size(), 1000u);
    for (const std::string& shown : windows.everyLine) {
        EXPECT_LE(shown.size(), 8191u);
        EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");
    }
    sock.Windows().forEach([](Channel& c) { EXPECT_FALSE(c.state.name().empty()); });
}

// The user's highlight words mark a line as the own nick does (the window is told, the line
// counts as a mention); the list is read at every line, so a change applies at once.
TEST_F(Dispatch, HighlightWordsMarkTheLineLikeTheOwnNick) {
    joinAsMe({"#c"});
    const LineStore& shown = channel("#c")->state.lines();
    const auto markedAfter = [&](const std::string& line) {
        feed(line);
        return shown.highlighted(shown.lineCount() - 1);
    };
    EXPECT_FALSE(markedAfter(":bob!u@host.net PRIVMSG #c :ask " + k("민수") + " about quib"));
    profile.highlightWords = {"quib", k("민수")};
    EXPECT_TRUE(markedAfter(":bob!u@host.net PRIVMSG #c :ask " + k("민수") + " about it"));
    EXPECT_TRUE(markedAfter(":bob!u@host.net PRIVMSG #c :QUIB!"));
    EXPECT_FALSE(markedAfter(":bob!u@host.net PRIVMSG #c :quibble"));
    EXPECT_TRUE(markedAfter(":bob!u@host.net PRIVMSG #c :hey me"));
}

}  // namespace
}  // namespace quib::test
