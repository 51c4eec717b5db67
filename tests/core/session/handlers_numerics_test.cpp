// Numeric replies: modes, topic, names, ban list, and the own nick they carry.
#include <QtTest/QTest>
#include <algorithm>
#include <utility>

#include "support/MainSockHarness.h"

namespace quib::test {
namespace {

class Numerics : public HandlerFixture {};

// "caption:tag" of every entry, in list order.
std::string entries(const NickListModel& nicks) {
    std::vector<std::string> out;
    for (int row = 0; row < nicks.size(); ++row)
        out.push_back(nicks.at(row).caption + ":" + std::to_string(int(nicks.at(row).rank)));
    std::sort(out.begin(), out.end());
    std::string joinedText;
    for (const std::string& e : out) joinedText += (joinedText.empty() ? "" : " ") + e;
    return joinedText;
}

TEST_F(Numerics, RepliesFillTheChannelWindow) {
    struct Case {
        std::vector<std::string> lines;
        const char* shown;  // mode indicators
        std::string topic;
        std::vector<std::string> channelLines;
        const char* members;           // sorted "caption:tag"
        int count;                     // -1: never refreshed
        std::vector<std::string> ban;  // setter, mask, time; empty: none
        bool banButtonsEnabled;
    };
    const Case cases[] = {
        {{":irc.test 324 me #n +tnl 10"}, "n t l=10", "", {}, "", -1, {}, true},
        {{":irc.test 324 me #n +tnkl * 10"}, "n t k l=10", "", {}, "", -1, {}, true},
        {{":irc.test 324 me #n +kl key 10"}, "k l=10", "", {}, "", -1, {}, true},
        {{":irc.test 324 me #n +kl 10"}, "k l=10", "", {}, "", -1, {}, true},
        {{":irc.test 324 me #n +psmi "}, "p s m i", "", {}, "", -1, {}, true},
        {{":irc.test 324 me #n +l"}, "l=", "", {}, "", -1, {}, true},
        {{":irc.test 324 me #other +n"}, "", "", {}, "", -1, {}, true},
        // Malformed mode replies (other clients crashed on these).
        {{":irc.test 324 me #n"}, "", "", {}, "", -1, {}, true},
        {{":irc.test 324 me"}, "", "", {}, "", -1, {}, true},
        {{":irc.test 324"}, "", "", {}, "", -1, {}, true},
        {{":irc.test 324 me #n +"}, "", "", {}, "", -1, {}, true},
        {{":irc.test 324 me #n +-+-"}, "", "", {}, "", -1, {}, true},
        {{":irc.test 324 me #n +k"}, "k", "", {}, "", -1, {}, true},
        {{":irc.test 324 me #n +kkkkllll"}, "k l=", "", {}, "", -1, {}, true},
        {{":irc.test 324 me #n :+nt"}, "n t", "", {}, "", -1, {}, true},
        {{":irc.test 324 me #n +l 99999999999999999999999999"},
         "l=99999999999999999999999999", "", {}, "", -1, {}, true},
        // WHO replies, whole or in pieces, change no channel.
        {{":irc.test 352 me #n u 127.0.0.1 irc.test bob H@ :0 Bob"}, "", "", {}, "", -1, {}, true},
        {{":irc.test 352 me #n"}, "", "", {}, "", -1, {}, true},
        {{":irc.test 352 me #n u h"}, "", "", {}, "", -1, {}, true},
        {{":irc.test 352"}, "", "", {}, "", -1, {}, true},
        {{":irc.test 332 me #n :Welcome to #n"}, "", "Welcome to #n", {}, "", -1, {}, true},
        {{":irc.test 333 me #n alice!a@host.net 0"},
         "",
         "",
         {k("\x03"
            "3*** 1970년1월1일 오전12시0분0초에 alice!a@host.net 님에 의해 방제가 "
            "설정되었습니다.\r\n")},
         "",
         -1,
         {},
         true},
        {{":irc.test 333 me #n alice 1700000000"},
         "",
         "",
         {k("\x03"
            "3*** 2023년11월14일 오후10시13분20초에 alice 님에 의해 방제가 "
            "설정되었습니다.\r\n")},
         "",
         -1,
         {},
         true},
        {{":irc.test 353 me = #n :@alice +bob carol", ":irc.test 366 me #n :End of NAMES list"},
         "",
         "",
         {},
         "+bob:2 @alice:1 carol:3",
         3,
         {},
         true},
        {{":irc.test 353 me = #n :solo", ":irc.test 366 me #n :End"},
         "",
         "",
         {},
         "solo:3",
         1,
         {},
         true},
        {{":irc.test 353 me = #n solo ", ":irc.test 366 me #n :End"},
         "",
         "",
         {},
         "solo:3",
         1,
         {},
         true},
        {{":irc.test 353 me #n :x"}, "", "", {}, "", -1, {}, true},
        {{":irc.test 367 me #n *!*@bad.host alice 47100"},
         "",
         "",
         {},
         "",
         -1,
         {"alice", "*!*@bad.host", k("1월1일 오후1시5분")},
         false},
        {{":irc.test 367 me #n *!*@bad.host alice 47100",
          ":irc.test 368 me #n :End of channel ban list"},
         "",
         "",
         {},
         "",
         -1,
         {"alice", "*!*@bad.host", k("1월1일 오후1시5분")},
         true},
        {{":irc.test 367 me #n *!*@x alice 99999999999999999999999"},
         "",
         "",
         {},
         "",
         -1,
         {"alice", "*!*@x", k("1월1일 오전12시0분")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.front());
        joinAsMe({"#n"});
        FakeChannelView& w = *window("#n");
        w.state.openBanListing();  // as the window's ban-list button does
        for (const std::string& line : c.lines) feed(line);
        EXPECT_EQ(modeIndicators(w.state), c.shown);
        EXPECT_EQ(w.state.topic(), c.topic);
        EXPECT_EQ(w.lines, c.channelLines);
        EXPECT_EQ(entries(w.state.members()), c.members);
        EXPECT_EQ(w.memberCount, c.count);
        if (c.ban.empty())
            EXPECT_TRUE(w.state.bans().empty());
        else
            EXPECT_EQ(banRows(w.state), std::vector<std::vector<std::string>>{c.ban});
        EXPECT_EQ(!w.state.banListArriving(), c.banButtonsEnabled);
        EXPECT_EQ(sent(), "");
        joinedChannels.clear();
        sock.Windows().remove(channel("#n"));
        feed(":irc.test 366 me #n :End");  // the next case starts a fresh listing
    }
}

TEST_F(Numerics, ANamesListingSpansRepliesAndTheNextListingStartsAfresh) {
    joinAsMe({"#big", "#small"});
    std::string first = ":irc.test 353 me = #big :@op";
    for (int i = 1; i < 80; ++i) first += " user" + std::to_string(i);
    std::string second = ":irc.test 353 me = #big :+voiced";
    for (int i = 80; i < 149; ++i) second += " user" + std::to_string(i);
    feed(first);
    feed(second);
    feed(":irc.test 366 me #big :End of NAMES list");
    EXPECT_EQ(window("#big")->state.members().size(), 150);
    EXPECT_EQ(window("#big")->memberCount, 150);

    // A reply for another channel in between does not start a fresh listing there twice.
    feed(":irc.test 353 me = #small :a b");
    feed(":irc.test 366 me #small :End");
    feed(":irc.test 353 me = #big :@op newcomer");
    EXPECT_EQ(entries(window("#big")->state.members()), "@op:1 newcomer:3");
    feed(":irc.test 353 me = #big :late");
    feed(":irc.test 366 me #big :End");
    EXPECT_EQ(entries(window("#big")->state.members()), "@op:1 late:3 newcomer:3");
    EXPECT_EQ(window("#big")->memberCount, 3);
    EXPECT_EQ(entries(window("#small")->state.members()), "a:3 b:3");
}

// A listing of a big channel reaches the member list in one step, however the bytes are cut
// into reads: the view hears of it once and nothing is lost or doubled.
TEST_F(Numerics, ANamesListingArrivesInOneStepWhereverTheReadsAreCut) {
    joinAsMe({"#big"});
    std::string listing;
    constexpr int kMembers = 300;
    for (int i = 0; i < kMembers; i += 60) {
        listing += ":irc.test 353 me = #big :";
        for (int n = i; n < i + 60; ++n) listing += (n % 7 == 0 ? "@u" : "u") + std::to_string(n) + " ";
        listing.back() = '\r';
        listing += "\n";
    }
    listing += ":irc.test 366 me #big :End of NAMES list\r\n";
    const NickListModel& shown = std::as_const(window("#big")->state).members();
    int steps = 0;
    auto step = [&steps] { ++steps; };
    QObject::connect(&shown, &QAbstractItemModel::modelReset, step);
    QObject::connect(&shown, &QAbstractItemModel::rowsInserted, step);
    for (size_t cut = 0; cut < listing.size(); cut += 7) {
        steps = 0;
        sock.SplitLines(listing.data(), cut);
        // Until the end reply the window keeps what it had.
        EXPECT_EQ(steps, 0) << "cut at " << cut;
        sock.SplitLines(listing.data() + cut, listing.size() - cut);
        ASSERT_EQ(steps, 1) << "cut at " << cut;
        ASSERT_EQ(shown.size(), kMembers) << "cut at " << cut;
        endTurn();
        EXPECT_EQ(window("#big")->memberCount, kMembers);
    }
    EXPECT_EQ(shown.at(0).caption, "@u0");
}

// A listing whose end reply never comes still shows, a moment after the last read, and a
// member event during a listing sees the members that arrived so far.
TEST_F(Numerics, AListingWithoutItsEndIsShownAnyway) {
    joinAsMe({"#a", "#b"});
    const std::string replies =
        ":irc.test 353 me = #a :alice bob carol\r\n:irc.test 353 me = #b :dave erin\r\n";
    sock.SplitLines(replies.data(), replies.size());
    EXPECT_EQ(std::as_const(window("#a")->state).members().size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(std::as_const(window("#a")->state).members().size(), 3, 2000);
    EXPECT_EQ(window("#a")->memberCount, 3);
    EXPECT_EQ(window("#b")->memberCount, 2);

    feed(":irc.test 353 me = #b :frank");
    feed(":bob!u@h QUIT :bye");  // not listed in #b, but its queued reply is looked at
    feed(":frank!u@h PART #b");
    EXPECT_EQ(entries(window("#b")->state.members()), "dave:3 erin:3");
}

TEST_F(Numerics, OnlyNumericRepliesCarryTheOwnNick) {
    struct Case {
        const char* line;
        const char* ownNick;
    };
    const Case cases[] = {
        {":irc.test NOTICE AUTH :*** Looking up your hostname...", "start"},
        {":irc.test NOTICE * :*** Checking ident", "start"},
        // A refusal before the welcome names no nick of ours: the registration tries another.
        {":irc.test 433 * start :Nickname is already in use", "start"},
        {":irc.test 001 accepted :Welcome to the network", "accepted"},
        {":irc.test MODE accepted :+i", "accepted"},
        {":irc.test mode someone +i x", "accepted"},
        {":irc.test Topic #c :server topic", "accepted"},
        {":irc.test PONG irc.test", "accepted"},
        {":irc.test 372 accepted :- motd", "accepted"},
        {":irc.test notice other :x y", "accepted"},
        // The answer to a typed /PING names the server where a numeric names us.
        {":irc.test PONG irc.test :token", "accepted"},
        {":irc.test PRIVMSG #c :from the server", "accepted"},
    };
    sock.setOwnNick("start");
    for (const Case& c : cases) {
        feed(c.line);
        EXPECT_EQ(sock.OwnNick(), c.ownNick) << c.line;
    }
    EXPECT_TRUE(sock.Windows().empty());
}

}  // namespace
}  // namespace quib::test
