// The commands a command line understands itself; everything else goes out raw.
#include <gtest/gtest.h>

#include <string>

#include "core/channel/ClientCommand.h"
#include "core/platform/Cp949.h"

namespace quib {
namespace {

using Kind = ClientCommand::Kind;

TEST(ClientCommand, ParsesTheClientsOwnCommandsAndLeavesTheRestRaw) {
    struct Case {
        std::string line;  // after the slash
        Kind kind;
        std::string target;
        std::string text;
    };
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
        {"JOIN #x", Kind::Raw, "", "JOIN #x"},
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

}  // namespace
}  // namespace quib
