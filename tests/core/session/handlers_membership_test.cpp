// Joins, parts, quits, nick changes, kicks and mode changes as the channel windows see them.
#include <algorithm>

#include "core/platform/IniFile.h"
#include "support/MainSockHarness.h"

namespace quib::test {
namespace {

// Adds sortedCaptions to HandlerFixture so member lists can be compared without depending on the
// order the view holds them in.
class Membership : public HandlerFixture {
protected:
    // Sorting here and in words() lets expectations be written as one space-separated string; both
    // sides sort by byte value, so "+" entries come before "@" entries, which come before plain
    // nicks.
    std::vector<std::string> sortedCaptions(const std::string& channel) {
        std::vector<std::string> out = captions(channel);
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Splits on single spaces and drops empty pieces, so doubled, leading or trailing spaces add
// nothing and "" yields an empty vector; e.g. "+bob @me carol" gives {"+bob", "@me", "carol"}.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) out.push_back(text.substr(at, end - at));
        // When no space remains, end is text.size(), so at moves one past the end and the loop
        // stops.
        at = end + 1;
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string event(const std::string& utf8) {
    // The literal is split after "\x03" because a hex escape swallows every following hex digit;
    // written as one literal, "\x033" would be a single character rather than control byte 3
    // followed by the digit 3.
    return k(
        "\x03"
        "3*** " +
        utf8 + "\r\n");
}

// Feeds one server line per step into a single session and checks, after each, what reached the #c
// and #d windows, #c's member captions and count, and what the client sent back.
TEST_F(Membership, EventsKeepWindowsListsAndCountsInStep) {
    struct Step {
        const char* line;
        std::vector<std::string> shownInC;
        std::vector<std::string> shownInD;
        const char* nicksInC;  // sorted captions in #c
        int countInC;          // -1: not refreshed yet
        // The exact bytes the client is expected to send in reply to the step's line; "" means
        // nothing.
        std::string sent;
    };
    // Steps depend on each other's state: the #c 353 fills captions while the count stays -1, and
    // only the 366 sets it to 3; dave's JOIN then makes 4. Later, dave's empty QUIT shows only in
    // #d because he already left #c, and zed's QUIT, sharing no channel, shows nowhere. The kick
    // of our own nick expects a JOIN and MODE to be sent and #c to be left empty with a count of
    // 0.
    const Step steps[] = {
        {":irc.test 001 me :Welcome", {}, {}, "", -1, "USERHOST me\r\n"},
        {":me!u@host.net JOIN :#c",
         {event("#c 채널에서 대화를시작합니다. ***")},
         {},
         "",
         -1,
         "MODE #c\r\n"},
        {":me!u@host.net JOIN :#d",
         {},
         {event("#d 채널에서 대화를시작합니다. ***")},
         "",
         -1,
         "MODE #d\r\n"},
        {":irc.test 353 me = #c :@me +bob carol", {}, {}, "+bob @me carol", -1, ""},
        {":irc.test 366 me #c :End of NAMES list", {}, {}, "+bob @me carol", 3, ""},
        {":irc.test 353 me = #d :@me dave", {}, {}, "+bob @me carol", 3, ""},
        {":irc.test 366 me #d :End of NAMES list", {}, {}, "+bob @me carol", 3, ""},
        {":dave!u@host.net JOIN :#c",
         {event("dave 님이 입장하셨습니다. ***")},
         {},
         "+bob @me carol dave",
         4,
         ""},
        {":erin!u@host.net JOIN #c",
         {event("erin 님이 입장하셨습니다. ***")},
         {},
         "+bob @me carol dave erin",
         5,
         ""},
        {":dave!u@host.net PART #c :gone home",
         {event("dave 님이 퇴장하셨습니다. (gone home) ***")},
         {},
         "+bob @me carol erin",
         4,
         ""},
        {":erin!u@host.net PART #c :",
         {event("erin 님이 퇴장하셨습니다. ***")},
         {},
         "+bob @me carol",
         3,
         ""},
        {":bob!u@host.net NICK :robert",
         {event("bob 님이 robert (으)로 닉네임을 변경하셨습니다. ***")},
         {},
         "+robert @me carol",
         3,
         ""},
        {":robert!u@host.net QUIT :Quit: bye",
         {k("\x03"
            "2*** robert 님이 서버에서 접속을 끊으셨습니다. (Quit: bye) ***\r\n")},
         {},
         "@me carol",
         2,
         ""},
        {":dave!u@host.net QUIT :",
         {},
         {k("\x03"
            "2*** dave 님이 서버에서 접속을 끊으셨습니다. ***\r\n")},
         "@me carol",
         2,
         ""},
        {":zed!u@host.net QUIT :gone", {}, {}, "@me carol", 2, ""},
        {":me!u@host.net NICK :me2",
         {event("당신의 닉네임이 me 에서 me2 (으)로 변경되었습니다. ***")},
         {event("당신의 닉네임이 me 에서 me2 (으)로 변경되었습니다. ***")},
         "@me2 carol",
         2,
         ""},
        {":op!u@host.net TOPIC #c :new topic",
         {event("op 님이 방제를 'new topic' 로 설정하셨습니다.")},
         {},
         "@me2 carol",
         2,
         ""},
        {":op!u@host.net KICK #c carol :spam",
         {event("op 님이 carol 님을 강제로 퇴장시키셨습니다.(spam) ***")},
         {},
         "@me2",
         1,
         ""},
        {":op!u@host.net KICK #c nobody",
         {event("op 님이 nobody 님을 강제로 퇴장시키셨습니다. ***")},
         {},
         "@me2",
         1,
         ""},
        {":op!u@host.net INVITE me2 :#e", {}, {}, "@me2", 1, ""},
        {":op!u@host.net KICK #c me2 :out",
         {event("op 님이 당신을 강제로 퇴장시키셨습니다.(out) ***")},
         {},
         "",
         0,
         "JOIN #c\r\nMODE #c\r\n"},
        {":me2!u@host.net JOIN :#c",
         {event("#c 채널에서 대화를시작합니다. ***")},
         {},
         "",
         0,
         "MODE #c\r\n"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(s.line);
        // Each step's expected lines cover only what that step adds; the windows are looked up
        // each time because neither exists before its JOIN step.
        if (FakeChannelView* c = window("#c")) c->lines.clear();
        if (FakeChannelView* d = window("#d")) d->lines.clear();
        feed(s.line);
        EXPECT_EQ(sent(), s.sent);
        // The welcome step comes before any window exists, so only its sent bytes are checked.
        if (i < 1) continue;
        // ASSERT stops the test here, as the following lines dereference the window.
        ASSERT_NE(window("#c"), nullptr);
        EXPECT_EQ(window("#c")->lines, s.shownInC);
        // #d is only checked from its own JOIN on.
        if (window("#d")) {
            EXPECT_EQ(window("#d")->lines, s.shownInD);
        }
        EXPECT_EQ(sortedCaptions("#c"), words(s.nicksInC));
        EXPECT_EQ(window("#c")->memberCount, s.countInC);
    }

    // The kick kept the window and the rejoin reused it: one window, restored once, prepared
    // at every join; the joined-channel list holds each channel once.
    EXPECT_EQ(window("#c")->restored, 1);
    EXPECT_EQ(window("#c")->joins, 2);
    EXPECT_EQ(window("#c")->state.topic(), "new topic");
    // With #d listed first, the expected order shows the kick removed #c from the joined list and
    // the rejoin appended it again.
    ASSERT_EQ(joinedChannels.count(), 2);
    EXPECT_EQ(joinedChannels.at(0), "#d");
    EXPECT_EQ(joinedChannels.at(1), "#c");
    EXPECT_EQ(sock.OwnNick(), "me2");
    // The own nick change is expected in the settings file as well as in the socket's own-nick
    // state.
    EXPECT_EQ(IniFile(install.paths().settingsIni()).readString("MyInfo", "NickName", ""), "me2");
}

// Joins #c afresh for each PART form and checks whether the window closed and how many joined-list
// entries remain.
TEST_F(Membership, OwnPartClosesTheWindowHoweverTheServerEchoesIt) {
    struct Case {
        const char* part;
        bool windowClosed;
        int joinedLeft;
    };
    // "#cc" differs from "#c" and another user's part leaves our membership alone, so those two
    // cases keep the window and the list entry.
    const Case cases[] = {
        {":me!u@host.net PART #c", true, 0},
        {":me!u@host.net PART #c :", true, 0},
        {":me!u@host.net PART #c :see you", true, 0},
        {":me!u@host.net PART :#c", true, 0},
        {":me!u@host.net PART #cc", false, 1},
        // Channel names compare by the server's case rules, as the server compares them.
        {":me!u@host.net PART #C", true, 0},
        {":other!u@host.net PART #c", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        joinAsMe({"#c"});
        feed(c.part);
        EXPECT_EQ(window("#c") == nullptr, c.windowClosed);
        EXPECT_EQ(joinedChannels.count(), c.joinedLeft);
        // Clears leftovers so each case begins from a single join of #c; the check after the loop
        // shows no window outlived any case.
        joinedChannels.clear();
        sock.Windows().remove(channel("#c"));
    }
    EXPECT_TRUE(sock.Windows().empty());
}

// An own JOIN with the channel outside a trailing parameter must keep its leading "#"; the JOIN
// with an empty trailing parameter and the one with none create no window, send nothing and add no
// list entry, so the journal records one creation.
TEST_F(Membership, JoinNamesTheWindowWithoutLosingItsFirstCharacter) {
    joinAsMe({});
    feed(":me!u@host.net JOIN #plain");
    feed(":me!u@host.net JOIN :");
    feed(":me!u@host.net JOIN");
    ASSERT_NE(window("#plain"), nullptr);
    EXPECT_EQ(window("plain"), nullptr);
    EXPECT_EQ(joinedChannels.count(), 1);
    EXPECT_EQ(sent(), "MODE #plain\r\n");
    EXPECT_EQ(windows.journal, (std::vector<std::string>{"create #plain"}));
}

// Each case resets #m to the same members and limit, feeds one MODE line and checks the shown
// line, the captions, the mode indicators and, where named, a member's rank.
TEST_F(Membership, ModeLettersPairWithTheirArgumentsAndSwitchIndicators) {
    struct Case {
        const char* modes;     // after "MODE #m "
        const char* nicks;     // sorted captions after the change
        const char* shown;     // indicators after the change
        const char* opVoiced;  // a member expected to carry the operator-and-voice tag
    };
    // Every case starts from the members a, +b, c, @d and a shown limit of 5.
    const Case cases[] = {
        {"+o-v a b", "@a @d b c", "l=5", ""},
        {"+nt", "+b @d a c", "n t l=5", ""},
        {"-l", "+b @d a c", "", ""},
        {"+l 20", "+b @d a c", "l=20", ""},
        {"+l", "+b @d a c", "", ""},
        {"+b x!*@*", "+b @d a c", "l=5", ""},
        // The ban mask is the argument of "b", so "o" takes the next one.
        {"+bo x!*@* c", "+b @c @d a", "l=5", ""},
        {"+k secret", "+b @d a c", "k l=5", ""},
        {"+k-k secret secret", "+b @d a c", "l=5", ""},
        {"+vv c d", "+b +c @d a", "l=5", "d"},
        {"-o+psmi d", "+b a c d", "p s m i l=5", ""},
        {"+o-o+v", "+b @d a c", "l=5", ""},
        {"+ntntntntnt-n", "+b @d a c", "n t l=5", ""},
        {"+ooooooooooooooooooo a a a a a a a a a a a a a a a a a c", "+b @a @d c", "l=5", ""},
    };
    // One join serves every case; the loop resets members, modes, the limit and shown lines
    // instead of rejoining.
    joinAsMe({"#m"});
    FakeChannelView& w = *window("#m");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modes);
        w.state.members().clear();
        w.state.members().addMany({{"a", Rank::Plain}, {"+b", Rank::Voice}, {"c", Rank::Plain}});
        w.state.members().add("@d", Rank::Op);
        w.state.clearModes();
        // Gives every case the starting indicator "l=5", so a case that keeps it proves the change
        // left the limit alone, as in "+b x!*@*".
        w.state.setLimit(true, "5");
        w.lines.clear();

        feed(std::string(":op!u@host.net MODE #m ") + c.modes);

        // The shown line repeats the mode string verbatim, whatever effect it had.
        EXPECT_EQ(w.lines, std::vector<std::string>{event(std::string("op 님이 ") + c.modes +
                                                          " (을)를 설정하셨습니다. ***")});
        EXPECT_EQ(sortedCaptions("#m"), words(c.nicks));
        EXPECT_EQ(modeIndicators(w.state), c.shown);
        // An empty opVoiced skips the rank check; in "+vv c d", @d keeps its "@" caption but gains
        // voice, so its rank becomes OpVoice.
        if (*c.opVoiced) {
            EXPECT_EQ(w.state.members().at(w.state.members().find(c.opVoiced)).rank, Rank::OpVoice);
        }
    }

    // Modes of channels that are not "#" channels and our own user modes show nothing.
    w.lines.clear();
    feed(":op!u@host.net MODE &m +o a");
    feed(":me!u@host.net MODE me :+i");
    EXPECT_TRUE(w.lines.empty());
}

// A trailing parameter's colon only marks it: a part reason and the last argument of a mode
// line show without it (InspIRCd sends "MODE #m +b :mask").
TEST_F(Membership, TrailingParametersShowWithoutTheirColon) {
    struct Case {
        const char* line;
        const char* shown;  // "" : nothing shown
        const char* nicks;  // sorted captions after the line
    };
    // Only the first colon is dropped: "::-) later" shows as ":-) later". A reason of spaces alone
    // shows no parentheses, and "PART :#m" reads the channel from the trailing parameter.
    const Case cases[] = {
        {":op!u@host.net MODE #m +b :*!*@spam.example",
         "op 님이 +b *!*@spam.example (을)를 설정하셨습니다. ***", "+b @d a c"},
        {":op!u@host.net MODE #m +o :c", "op 님이 +o c (을)를 설정하셨습니다. ***", "+b @c @d a"},
        {":op!u@host.net MODE #m +ov c :a", "op 님이 +ov c a (을)를 설정하셨습니다. ***",
         "+a +b @c @d"},
        {":op!u@host.net MODE #m :+nt", "op 님이 +nt (을)를 설정하셨습니다. ***", "+b @d a c"},
        {":op!u@host.net MODE #m +k :a:b", "op 님이 +k a:b (을)를 설정하셨습니다. ***",
         "+b @d a c"},
        {":a!u@host.net PART #m :bye", "a 님이 퇴장하셨습니다. (bye) ***", "+b @d c"},
        {":a!u@host.net PART #m ::-) later", "a 님이 퇴장하셨습니다. (:-) later) ***", "+b @d c"},
        {":a!u@host.net PART #m bye", "a 님이 퇴장하셨습니다. (bye) ***", "+b @d c"},
        {":a!u@host.net PART #m :  ", "a 님이 퇴장하셨습니다. ***", "+b @d c"},
        {":a!u@host.net PART :#m", "a 님이 퇴장하셨습니다. ***", "+b @d c"},
    };
    joinAsMe({"#m"});
    FakeChannelView& w = *window("#m");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Modes are not reset here because this test checks only the shown line and the captions.
        w.state.members().clear();
        w.state.members().addMany({{"a", Rank::Plain}, {"+b", Rank::Voice}, {"c", Rank::Plain}});
        w.state.members().add("@d", Rank::Op);
        w.lines.clear();

        feed(c.line);

        EXPECT_EQ(w.lines, std::vector<std::string>{event(c.shown)});
        EXPECT_EQ(sortedCaptions("#m"), words(c.nicks));
    }
}

// A server (or services behind it) changes statuses, flags and the topic as a user does, after
// a netjoin above all: the change is applied and shown under the server's name.
TEST_F(Membership, ModesAndTopicsFromTheServerApplyAsAUsersDo) {
    struct Case {
        const char* line;
        const char* shown;
        const char* nicks;  // sorted captions after the line
        const char* flags;  // indicators after the line
    };
    // In "-o+v d :a", "o" takes d and "v" takes the trailing a, so d loses "@" and a gains "+".
    const Case cases[] = {
        {":irc.test MODE #m +o c", "irc.test 님이 +o c (을)를 설정하셨습니다. ***", "+b @c @d a",
         ""},
        {":services.test MODE #m -o+v d :a",
         "services.test 님이 -o+v d a (을)를 설정하셨습니다. ***", "+a +b c d", ""},
        {":irc.test MODE #m +nt", "irc.test 님이 +nt (을)를 설정하셨습니다. ***", "+b @d a c",
         "n t"},
        {":irc.test TOPIC #m :after the split",
         "irc.test 님이 방제를 'after the split' 로 설정하셨습니다.", "+b @d a c", ""},
    };
    joinAsMe({"#m"});
    FakeChannelView& w = *window("#m");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        w.state.members().clear();
        w.state.members().addMany({{"a", Rank::Plain}, {"+b", Rank::Voice}, {"c", Rank::Plain}});
        w.state.members().add("@d", Rank::Op);
        // Clears modes so each case's flags come only from its own line; the topic is not reset,
        // so the last case's topic is still there after the loop.
        w.state.clearModes();
        w.lines.clear();

        feed(c.line);

        EXPECT_EQ(w.lines, std::vector<std::string>{event(c.shown)});
        EXPECT_EQ(sortedCaptions("#m"), words(c.nicks));
        EXPECT_EQ(modeIndicators(w.state), c.flags);
    }
    EXPECT_EQ(w.state.topic(), "after the split");
}

// The joined-channel list shows each channel's member count and topic and follows them.
TEST_F(Membership, TheJoinedChannelListShowsCountsAndTopics) {
    // Reads the displayed text of one cell of the joined-channel model; column 0 holds the name, 1
    // the member count, 2 the topic.
    auto cell = [&](int row, int column) {
        return joinedChannels.data(joinedChannels.index(row, column), Qt::DisplayRole).toString();
    };
    joinAsMe({"#a", "#b"});
    // The 332 topic carries \x02 bytes around "first", and the cell is expected without them; #b's
    // listing holds only our nick, so its count is 1.
    read(":irc.test 332 me #a :\x02" "first\x02 topic\r\n"
         ":irc.test 353 me = #a :@me bob carol\r\n:irc.test 366 me #a :End of NAMES list\r\n"
         ":irc.test 353 me = #b :me\r\n:irc.test 366 me #b :End\r\n");
    ASSERT_EQ(joinedChannels.count(), 2);
    EXPECT_EQ(cell(0, 0), "#a");
    EXPECT_EQ(cell(0, 1), "3");
    EXPECT_EQ(cell(0, 2), "first topic");
    EXPECT_EQ(cell(1, 1), "1");
    EXPECT_EQ(cell(1, 2), "");

    // Counts dataChanged signals from here on; the three lines read next touch the list and are
    // expected to emit exactly two, and the NOTICE after them none.
    int changes = 0;
    QObject::connect(&joinedChannels, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    read(":bob!u@h PART #a\r\n:dave!u@h JOIN #b\r\n"
         ":carol!u@h TOPIC #b :\xEC\x83\x88 \xEC\xA3\xBC\xEC\xA0\x9C\r\n");  // 새 주제 in UTF-8
    EXPECT_EQ(cell(0, 1), "2");
    EXPECT_EQ(cell(1, 1), "2");
    EXPECT_EQ(cell(1, 2), "새 주제");
    EXPECT_EQ(changes, 2);
    read(":irc.test NOTICE me :nothing for the list\r\n");
    EXPECT_EQ(changes, 2);
}

// Another user's nick change and quit reach the DCC side, whether or not we share a channel
// with them; our own do not.
TEST_F(Membership, PeersNickChangesAndQuitsReachTheDccSide) {
    // stranger shares no channel with us and still reaches the DCC side; our own NICK and QUIT,
    // under both the old and the new nick, are absent from the expected calls.
    joinAsMe({"#c"});
    read(
        ":bob!u@h NICK :bobby\r\n:stranger!u@h NICK stranger2\r\n"
        ":bobby!u@h QUIT :bye\r\n:me!u@h NICK :me2\r\n:me2!u@h QUIT :gone\r\n");
    EXPECT_EQ(dcc.calls, (std::vector<std::string>{"NICK|bob|bobby", "NICK|stranger|stranger2",
                                                   "QUIT|bobby"}));
}

}  // namespace
}  // namespace quib::test
