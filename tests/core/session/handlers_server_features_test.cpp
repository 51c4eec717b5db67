// The server's own features (005) as the windows see them: its member statuses in names
// replies and mode changes, its channel prefixes, and its case rules for every name compared.
#include "core/platform/Cp949.h"
#include "support/MainSockHarness.h"
#include "support/TextCodes.h"

namespace quib::test {
namespace {

class ServerFeaturesHandling : public HandlerFixture {};

TEST_F(ServerFeaturesHandling, FiveStatusesFromNamesAndModesAndAChangeMidConnection) {
    feed(":irc.test 001 me :Welcome");
    feed(":irc.test 005 me PREFIX=(qaohv)~&@%+ CHANMODES=beI,k,l,imnpst :are supported");
    feed(":me!u@host.net JOIN :#c");
    feed(":irc.test 353 me = #c :~&@%+all @+opv %half +vic zed me");
    feed(":irc.test 366 me #c :End of NAMES list");
    EXPECT_EQ(captions("#c"),
              (std::vector<std::string>{"~all", "@opv", "%half", "+vic", "me", "zed"}));

    // Each change gives or takes one status; the list argument of "b" and "e" is no member's.
    feed(":all!u@h MODE #c -q+h all zed");
    feed(":all!u@h MODE #c +bo-e *!*@bad vic *!*@good");
    feed(":all!u@h MODE #c -o opv");
    EXPECT_EQ(captions("#c"),
              (std::vector<std::string>{"&all", "@vic", "%half", "%zed", "+opv", "me"}));
    const NickListModel& members = channel("#c")->state.members();
    EXPECT_EQ(members.statusesAt(members.find("all")), "&@%+");
    EXPECT_EQ(members.statusesAt(members.find("vic")), "@+");

    // The server names fewer statuses now: the list follows and later modes stay safe.
    feed(":irc.test 005 me PREFIX=(ov)@+ :are supported");
    EXPECT_EQ(captions("#c"),
              (std::vector<std::string>{"@all", "@vic", "+opv", "half", "me", "zed"}));
    feed(":all!u@h MODE #c +h-q zed all");
    feed(":irc.test 353 me = #c :%~weird");
    feed(":irc.test 366 me #c :End of NAMES list");
    EXPECT_EQ(captions("#c"), (std::vector<std::string>{"%~weird"}));
}

// On a UTF-8 server our own words among the server's bytes are UTF-8 as well.
TEST_F(ServerFeaturesHandling, OnAUtf8ServerBanTimesAreUtf8) {
    profile.utf8 = true;
    sock.CreateSocket();
    feed(":irc.test 001 me :Welcome");
    feed(":me!u@host.net JOIN :#c");
    channel("#c")->state.openBanListing();
    feed(":irc.test 367 me #c *!*@bad.host alice 47100");
    const auto& bans = channel("#c")->state.bans();
    ASSERT_EQ(bans.size(), 1u);
    EXPECT_EQ(bans[0].when, cp949::toUnicode(k("1월1일 오후1시5분")).toStdString());
}

// A server that changes its statuses again while members hold the old ones, in whatever shape:
// the list stays whole, and the modes and names replies after it are taken safely.
TEST_F(ServerFeaturesHandling, APrefixChangeOfAnyShapeLeavesASoundList) {
    struct Case {
        const char* token;
        std::vector<std::string> captions;
    };
    const Case cases[] = {
        {"PREFIX=", {"all", "half", "me", "opv", "vic", "zed"}},
        {"PREFIX=(ov)@", {"~all", "@opv", "%half", "+vic", "me", "zed"}},  // malformed: kept
        {"PREFIX=(ov", {"~all", "@opv", "%half", "+vic", "me", "zed"}},
        {"PREFIX=(oo)@@", {"~all", "@opv", "%half", "+vic", "me", "zed"}},
        {"PREFIX=(o)@", {"@all", "@opv", "half", "me", "vic", "zed"}},
        {"-PREFIX", {"@all", "@opv", "+vic", "half", "me", "zed"}},
        {"PREFIX=(yqaohv)!~&@%+", {"~all", "@opv", "%half", "+vic", "me", "zed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        MainSockHarness h;
        h.feed(":irc.test 001 me :Welcome");
        h.feed(":irc.test 005 me PREFIX=(qaohv)~&@%+ :are supported");
        h.feed(":me!u@host.net JOIN :#c");
        h.feed(":irc.test 353 me = #c :~&@%+all @+opv %half +vic zed me");
        h.feed(":irc.test 366 me #c :End of NAMES list");
        h.feed(std::string(":irc.test 005 me ") + c.token + " :are supported");
        EXPECT_EQ(h.captions("#c"), c.captions);
        // Every status letter there ever was, given and taken, and symbols nobody knows.
        h.feed(":all!u@h MODE #c +yqaohv zed zed zed zed zed zed");
        h.feed(":all!u@h MODE #c -yqaohv all all all all all all");
        h.feed(":irc.test 353 me = #c :!~&@%+new ~~ @ +");
        h.feed(":irc.test 366 me #c :End of NAMES list");
        const NickListModel& members = h.channel("#c")->state.members();
        EXPECT_GE(members.size(), 1);
        // (A word of symbols only is listed as it came; it has no nick to find it by.)
        for (int row = 0; row < members.size(); ++row)
            EXPECT_TRUE(members.find(members.nickAt(row)) >= 0 || members.nickAt(row).empty())
                << members.at(row).caption;
    }
}

// What one connection's server said is forgotten by the next connection.
TEST_F(ServerFeaturesHandling, ANewConnectionStartsFromTheDefaults) {
    feed(":irc.test 001 me :Welcome");
    feed(
        ":irc.test 005 me PREFIX=(qaohv)~&@%+ CHANTYPES=$ CASEMAPPING=ascii NICKLEN=5 "
        "NETWORK=Old :are supported");
    const ServerFeatures& features = *sock.features();
    ASSERT_EQ(features.prefixes().symbols, "~&@%+");
    ASSERT_EQ(features.network(), "Old");

    ASSERT_TRUE(sock.CreateSocket());
    EXPECT_EQ(features.prefixes().symbols, "@+");
    EXPECT_EQ(features.chanTypes(), "#&+!");
    EXPECT_EQ(features.names().mapping, CaseMapping::Rfc1459);
    EXPECT_EQ(features.nickLength(), std::nullopt);
    EXPECT_EQ(features.network(), "");
    EXPECT_EQ(sock.Windows().memberRules().prefixes.symbols, "@+");
}

TEST_F(ServerFeaturesHandling, ChannelPrefixesDecideWhatIsAChannel) {
    feed(":irc.test 001 me :Welcome");
    feed(":irc.test 005 me CHANTYPES=$ :are supported");
    feed(":me!u@host.net JOIN :#notachannel");
    EXPECT_EQ(channel("#notachannel"), nullptr);
    feed(":me!u@host.net JOIN :$room");
    ASSERT_NE(channel("$room"), nullptr);
    window("$room")->lines.clear();
    feed(":bob!u@h PRIVMSG $room :hello room");
    feed(":bob!u@h PRIVMSG #notachannel :to me");
    EXPECT_EQ(window("$room")->lines,
              (std::vector<std::string>{k("\x02<bob>\x02 hello room\r\n")}));
    ASSERT_NE(privateWindow("bob"), nullptr);
    EXPECT_EQ(privateWindow("bob")->lines.size(), 1u);
}

TEST_F(ServerFeaturesHandling, EachCaseMappingFindsWindowsListsAndTheOwnNick) {
    struct Case {
        const char* isupport;  // nullptr: the server names no case mapping
        bool brackets;         // "[]\" and "{}|" are the same name
        bool tilde;            // "~" and "^" are the same name
    };
    const Case cases[] = {
        {nullptr, true, true},
        {"CASEMAPPING=rfc1459", true, true},
        {"CASEMAPPING=strict-rfc1459", true, false},
        {"CASEMAPPING=ascii", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isupport ? c.isupport : "none");
        MainSockHarness h;
        h.feed(":irc.test 001 Me[1] :Welcome");
        if (c.isupport)
            h.feed(std::string(":irc.test 005 Me[1] ") + c.isupport + " :are supported");
        h.feed(":Me[1]!u@h JOIN :#chan[x]");
        h.feed(":Me[1]!u@h JOIN :#t~");
        ASSERT_NE(h.channel("#chan[x]"), nullptr);
        h.window("#chan[x]")->lines.clear();
        h.window("#t~")->lines.clear();
        h.feed(":irc.test 353 Me[1] = #chan[x] :@Bob\\ Me[1]");
        h.feed(":irc.test 366 Me[1] #chan[x] :End");

        // Upper case always reaches the window; the brackets only where they fold.
        h.feed(":x!u@h PRIVMSG #CHAN[X] :one");
        h.feed(":x!u@h PRIVMSG #chan{x} :two");
        h.feed(":x!u@h PRIVMSG #T^ :three");
        EXPECT_EQ(h.window("#chan[x]")->lines.size(), c.brackets ? 2u : 1u);
        EXPECT_EQ(h.window("#t~")->lines.size(), c.tilde ? 1u : 0u);

        const NickListModel& members = h.channel("#chan[x]")->state.members();
        EXPECT_GE(members.find("BOB\\"), 0);
        EXPECT_EQ(members.find("bob|") >= 0, c.brackets);

        // Naming us in the server's other case is a mention.
        const LineStore& shown = h.channel("#chan[x]")->state.lines();
        h.feed(":Bob\\!u@h PRIVMSG #chan[x] :hi me{1}");
        EXPECT_EQ(shown.highlighted(shown.lineCount() - 1), c.brackets);
        h.feed(":Bob\\!u@h PRIVMSG #chan[x] :hi ME[1]");
        EXPECT_TRUE(shown.highlighted(shown.lineCount() - 1));

        // The joined-channel list finds a channel as the server writes it.
        EXPECT_EQ(h.joinedChannels.findExact("#CHAN{X}") >= 0, c.brackets);
        EXPECT_GE(h.joinedChannels.findExact("#CHAN[X]"), 0);

        // A mode change naming our nick in other case is ours; so is a part.
        h.feed(":Bob\\!u@h MODE #chan[x] +o me{1}");
        EXPECT_EQ(members.at(members.find("Me[1]")).caption, c.brackets ? "@Me[1]" : "Me[1]");
        h.feed(":ME{1}!u@h PART #t~");
        EXPECT_EQ(h.channel("#t~") == nullptr, c.brackets);

        // A private talk goes on in one window however the nick is written.
        h.feed(":Ann[!u@h PRIVMSG Me[1] :hi");
        h.feed(":ann{!u@h PRIVMSG Me[1] :again");
        ASSERT_NE(h.privateWindow("ANN["), nullptr);
        EXPECT_EQ(h.privateWindow("ANN[")->lines.size(), c.brackets ? 2u : 1u);
    }
}

}  // namespace
}  // namespace quib::test
