// The commands a command line understands itself; everything else goes out raw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/channel/ClientCommand.h"
#include "core/platform/Cp949.h"

namespace quib {
namespace {

using Kind = ClientCommand::Kind;

// The one-argument parse yields a kind, a target and a text. The command word matches without
// regard to case and only as a whole word, so "message" and "meow" stay raw. Only one separating
// space is dropped, which is why "ME  two spaces" keeps a leading space. A Usage result's text is
// the slash-prefixed command. /query ignores any extra words. For /dcc send, quotes around a path
// are removed, and an unknown dcc word gives the usage.
TEST(ClientCommand, ParsesTheClientsOwnCommandsAndLeavesTheRestRaw) {
    struct Case {
        std::string line;  // after the slash
        Kind kind;
        std::string target;
        std::string text;
    };
    // CP949 bytes pass through parse unchanged, both as a target and as text.
    const std::string korean = cp949::fromUtf8("안녕 하세요");
    const Case cases[] = {
        {"me waves", Kind::Me, "", "waves"},
        {"ME  two spaces", Kind::Me, "", " two spaces"},
        {"me " + korean, Kind::Me, "", korean},
        {"msg bob hi there", Kind::Msg, "bob", "hi there"},
        {"Msg " + cp949::fromUtf8("철수") + " " + korean, Kind::Msg, cp949::fromUtf8("철수"),
         korean},
        {"query bob", Kind::Query, "bob", ""},
        {"QUERY bob extra", Kind::Query, "bob", ""},
        {"clear", Kind::Clear, "", ""},
        {"CLEAR", Kind::Clear, "", ""},
        {"me", Kind::Usage, "", "/me"},
        {"me ", Kind::Usage, "", "/me"},
        {"msg bob", Kind::Usage, "", "/msg"},
        {"msg bob ", Kind::Usage, "", "/msg"},
        {"msg", Kind::Usage, "", "/msg"},
        {"query", Kind::Usage, "", "/query"},
        {"dcc chat bob", Kind::DccChat, "bob", ""},
        {"DCC Chat bob", Kind::DccChat, "bob", ""},
        {"dcc send bob", Kind::DccSend, "bob", ""},
        {"dcc send bob /home/me/my file.txt", Kind::DccSend, "bob", "/home/me/my file.txt"},
        {"dcc send bob \"/home/me/a b.txt\"", Kind::DccSend, "bob", "/home/me/a b.txt"},
        {"dcc", Kind::Usage, "", "/dcc"},
        {"dcc chat", Kind::Usage, "", "/dcc"},
        {"dcc get bob", Kind::Usage, "", "/dcc"},
        // Anything else is a protocol line, as typed.
        {"WHO #x", Kind::Raw, "", "WHO #x"},
        {"mode #x +m", Kind::Raw, "", "mode #x +m"},
        {"message bob", Kind::Raw, "", "message bob"},
        {"meow", Kind::Raw, "", "meow"},
        {"", Kind::Raw, "", ""},
        {"privmsg bob :100%s", Kind::Raw, "", "privmsg bob :100%s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ClientCommand command = ClientCommand::parse(c.line);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.target, c.target);
        EXPECT_EQ(command.text, c.text);
    }
}

// The short forms people type from other clients, in a channel window (#c) and where there is
// no channel ("").
TEST(ClientCommand, ShortFormsBecomeProtocolLinesOnTheWindowsChannel) {
    // For Lines, lines lists what is sent; for every other kind the single entry is the expected
    // text.
    struct Case {
        const char* line;  // after the slash
        const char* channel;
        Kind kind;
        std::vector<std::string> lines;  // Lines: what is sent; else {text}
    };
    // Traces: "op a b c d" groups at most three nicks per MODE line, giving "+ooo a b c" and then
    // "+o d". "j linux" gains a '#'. A plain nick to /ban becomes nick!*@*, while a mask is kept
    // as typed. "mode me +i" names no channel and stays Raw. The channel-less forms of /part,
    // /topic and /op give NoChannel. /quote keeps double spaces. /ctcp upper-cases its word and
    // wraps it in \x01.
    const Case cases[] = {
        {"j linux", "", Kind::Lines, {"JOIN #linux"}},
        {"join #a key", "#c", Kind::Lines, {"JOIN #a key"}},
        {"JOIN #x", "", Kind::Lines, {"JOIN #x"}},
        {"j", "#c", Kind::Usage, {"/join"}},
        {"part", "#c", Kind::Lines, {"PART #c"}},
        {"leave bye now", "#c", Kind::Lines, {"PART #c :bye now"}},
        {"part #other bye", "#c", Kind::Lines, {"PART #other :bye"}},
        {"part", "", Kind::NoChannel, {"/part"}},
        {"hop", "#c", Kind::Lines, {"PART #c", "JOIN #c"}},
        {"topic", "#c", Kind::Lines, {"TOPIC #c"}},
        {"topic new words here", "#c", Kind::Lines, {"TOPIC #c :new words here"}},
        {"topic #x words", "", Kind::Lines, {"TOPIC #x :words"}},
        {"topic words", "", Kind::NoChannel, {"/topic"}},
        {"op a b c d", "#c", Kind::Lines, {"MODE #c +ooo a b c", "MODE #c +o d"}},
        {"devoice a", "#c", Kind::Lines, {"MODE #c -v a"}},
        {"op a", "", Kind::NoChannel, {"/op"}},
        {"kick bob go away", "#c", Kind::Lines, {"KICK #c bob :go away"}},
        {"kick", "#c", Kind::Usage, {"/kick"}},
        {"ban bob", "#c", Kind::Lines, {"MODE #c +b bob!*@*"}},
        {"kb bob spam", "#c", Kind::Lines, {"MODE #c +b bob!*@*", "KICK #c bob :spam"}},
        {"ban *!*@spam.example", "#c", Kind::Lines, {"MODE #c +b *!*@spam.example"}},
        {"invite bob", "#c", Kind::Lines, {"INVITE bob #c"}},
        {"invite bob #x", "", Kind::Lines, {"INVITE bob #x"}},
        {"mode +m", "#c", Kind::Lines, {"MODE #c +m"}},
        {"mode", "#c", Kind::Lines, {"MODE #c"}},
        {"mode me +i", "#c", Kind::Raw, {"mode me +i"}},
        {"nick minsu", "", Kind::Lines, {"NICK minsu"}},
        {"notice bob hi there", "", Kind::Lines, {"NOTICE bob :hi there"}},
        {"ctcp bob version", "", Kind::Lines, {"PRIVMSG bob :\x01VERSION\x01"}},
        {"ctcp bob ping 123", "", Kind::Lines, {"PRIVMSG bob :\x01PING 123\x01"}},
        {"quote PRIVMSG #c :a  b", "", Kind::Lines, {"PRIVMSG #c :a  b"}},
        {"raw x", "", Kind::Lines, {"x"}},
        {"quote", "", Kind::Usage, {"/quote"}},
        {"quit", "", Kind::Lines, {"QUIT"}},
        {"quit good night", "", Kind::Lines, {"QUIT :good night"}},
        {"help", "#c", Kind::Help, {""}},
        {"help kb", "#c", Kind::Help, {"kb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ClientCommand command = ClientCommand::parse(c.line, c.channel);
        EXPECT_EQ(command.kind, c.kind);
        // A result that is not Lines is compared through its text, wrapped as a one-entry vector.
        if (c.kind == Kind::Lines)
            EXPECT_EQ(command.lines, c.lines);
        else
            EXPECT_EQ(std::vector<std::string>{command.text}, c.lines);
    }
    // help("") lists more than 20 entries. A name is found with or without its slash, kb's entry
    // starts with "/ban", and an unknown name gives an empty list.
    EXPECT_GT(ClientCommand::help("").size(), 20u);
    ASSERT_EQ(ClientCommand::help("/kb").size(), 1u);
    EXPECT_EQ(ClientCommand::help("kb").front().rfind("/ban", 0), 0u);
    EXPECT_TRUE(ClientCommand::help("frobnicate").empty());
}

}  // namespace
}  // namespace quib
