// What a server's 005 lines tell the client: statuses, channel prefixes, case rules, limits.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/irc/ParsedLine.h"
#include "core/irc/ServerFeatures.h"

namespace quib {
namespace {

// Features after the 005 lines, one after another on one connection.
ServerFeatures afterLines(std::initializer_list<std::string> lines) {
    ServerFeatures features;
    std::array<char, FieldCapacity::WorkCopy> work{};
    for (const std::string& text : lines) {
        ParsedLine line;
        EXPECT_TRUE(parseLine(":irc.test 005 me " + text + "\r\n", work.data(), line)) << text;
        features.apply(line);
    }
    return features;
}

TEST(ServerFeatures, StatusesAndChannelPrefixesAsTheServerNamesThem) {
    struct Case {
        const char* name;
        std::initializer_list<std::string> lines;
        std::string modes, symbols, chanTypes;
    };
    const Case cases[] = {
        {"nothing said", {}, "ov", "@+", "#&+!"},
        {"five statuses",
         {"CHANTYPES=# PREFIX=(qaohv)~&@%+ NETWORK=Test :are supported by this server"},
         "qaohv",
         "~&@%+",
         "#"},
        {"odd channel prefixes", {"CHANTYPES=&!$ :are supported"}, "ov", "@+", "&!$"},
        {"no channels at all", {"CHANTYPES= :are supported"}, "ov", "@+", ""},
        {"no statuses at all", {"PREFIX= :are supported"}, "", "", "#&+!"},
        {"letters and symbols that do not pair keep the last good table",
         {"PREFIX=(qaohv)~&@%+ :x", "PREFIX=(ohv)@+ :x", "PREFIX=(ov)@@ :x", "PREFIX=ov@+ :x"},
         "qaohv",
         "~&@%+",
         "#&+!"},
        {"a letter as a channel prefix is refused", {"CHANTYPES=#a :x"}, "ov", "@+", "#&+!"},
        {"changed mid-connection, then withdrawn",
         {"PREFIX=(qaohv)~&@%+ CHANTYPES=# :x", "PREFIX=(ohv)@%+ :x", "-CHANTYPES :x"},
         "ohv",
         "@%+",
         "#&+!"},
        {"withdrawn statuses are the defaults again",
         {"PREFIX=(qaohv)~&@%+ :x", "-PREFIX :x"},
         "ov",
         "@+",
         "#&+!"},
        {"the colon ends the tokens", {"PREFIX=(ohv)@%+ :are PREFIX=(q)~"}, "ohv", "@%+", "#&+!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ServerFeatures features = afterLines(c.lines);
        EXPECT_EQ(features.prefixes().modes, c.modes);
        EXPECT_EQ(features.prefixes().symbols, c.symbols);
        EXPECT_EQ(features.chanTypes(), c.chanTypes);
    }
}

TEST(ServerFeatures, EachCaseMappingFoldsItsOwnCharacters) {
    struct Case {
        const char* line;   // empty: no CASEMAPPING said
        bool bracketsFold;  // "[]\\" same as "{}|"
        bool tildeFolds;    // "~" same as "^"
    };
    const Case cases[] = {
        {"", true, true},
        {"CASEMAPPING=rfc1459 :x", true, true},
        {"CASEMAPPING=strict-rfc1459 :x", true, false},
        {"CASEMAPPING=ascii :x", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ServerFeatures features = *c.line ? afterLines({c.line}) : afterLines({});
        const NameRules& names = features.names();
        EXPECT_TRUE(names.equal("#CHAN", "#chan"));
        EXPECT_TRUE(names.equal("Nick", "nICK"));
        EXPECT_EQ(names.equal("[a]\\", "{A}|"), c.bracketsFold);
        EXPECT_EQ(names.equal("x~", "X^"), c.tildeFolds);
        EXPECT_FALSE(names.equal("nick", "nick_"));
    }
    // Withdrawn: the protocol's default again.
    EXPECT_TRUE(afterLines({"CASEMAPPING=ascii :x", "-CASEMAPPING :x"}).names().equal("[", "{"));
}

TEST(ServerFeatures, KoreanNamesFoldOnlyTheirSingleByteLetters) {
    // 똠 is 8C 63 in CP949: its second byte is a "c" that must not fold with "C".
    NameRules cp949;
    EXPECT_FALSE(cp949.equal("#\x8c\x63", "#\x8c\x43"));
    EXPECT_TRUE(cp949.equal("#\x8c\x63X", "#\x8c\x63x"));
    // In UTF-8 every byte of a character is over 0x7F: a letter after three of them folds.
    NameRules utf8{CaseMapping::Rfc1459, true};
    EXPECT_TRUE(
        utf8.equal("#\xed\x95\x9c"
                   "A",
                   "#\xed\x95\x9c"
                   "a"));
    EXPECT_FALSE(
        cp949.equal("#\xed\x95\x9c"
                    "A",
                    "#\xed\x95\x9c"
                    "a"));
}

TEST(ServerFeatures, LimitsAndTheNetworkName) {
    const ServerFeatures features = afterLines(
        {"CHANLIMIT=#&:20,+: NICKLEN=9 TOPICLEN=300 NETWORK=Korea\\x20Net :are supported",
         "MAXCHANNELS=5 :are supported"});
    EXPECT_EQ(features.channelLimit("#a"), 20);
    EXPECT_EQ(features.channelLimit("&a"), 20);
    EXPECT_EQ(features.channelLimit("+a"), std::nullopt);  // no number: no limit
    EXPECT_EQ(features.nickLength(), 9);
    EXPECT_EQ(features.topicLength(), 300);
    EXPECT_EQ(features.network(), "Korea Net");

    const ServerFeatures old = afterLines({"MAXCHANNELS=10 NICKLEN=x TOPICLEN=0 :x"});
    EXPECT_EQ(old.channelLimit("#a"), 10);
    EXPECT_EQ(old.nickLength(), std::nullopt);
    EXPECT_EQ(old.topicLength(), std::nullopt);

    const ServerFeatures withdrawn =
        afterLines({"NICKLEN=9 NETWORK=Net :x", "-NICKLEN -NETWORK :x"});
    EXPECT_EQ(withdrawn.nickLength(), std::nullopt);
    EXPECT_EQ(withdrawn.network(), "");
    // A name holding a line end would break the lines it is shown in.
    EXPECT_EQ(afterLines({"NETWORK=a\\x0d\\x0ab :x"}).network(), "a  b");
    // So would a lone CR sent as it is (the server's lines are cut at CR LF only).
    EXPECT_EQ(afterLines({"NETWORK=a\rb :x"}).network(), "a b");
}

TEST(ServerFeatures, ModeKindsFollowChanModes) {
    ServerFeatures features;
    EXPECT_EQ(features.modeKind('b'), 'A');
    EXPECT_EQ(features.modeKind('k'), 'B');
    EXPECT_EQ(features.modeKind('l'), 'C');
    EXPECT_EQ(features.modeKind('t'), 'D');
    features.applyToken("CHANMODES=beI,kf,lj,imnpst");
    EXPECT_EQ(features.modeKind('I'), 'A');
    EXPECT_EQ(features.modeKind('f'), 'B');
    EXPECT_EQ(features.modeKind('j'), 'C');
    EXPECT_EQ(features.modeKind('o'), 0);
}

}  // namespace
}  // namespace quib
