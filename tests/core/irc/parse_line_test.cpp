// Classification and splitting of server lines.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/irc/ParsedLine.h"

namespace quib {
namespace {

using Form = ParsedLine::Form;

struct Fields {
    Form form = Form::Ignored;
    std::string Command, Rest, Nick, User, Host, Server, Target, Params;
};

struct Case {
    const char* name;
    std::string line;
    Fields expected;
};

std::string x(size_t n) {
    return std::string(n, 'x');
}

Fields ignored() {
    return {};
}
Fields noPrefix(std::string command, std::string rest) {
    Fields f;
    f.form = Form::NoPrefix;
    f.Command = std::move(command);
    f.Rest = std::move(rest);
    return f;
}
Fields user(std::string nick, std::string userName, std::string host, std::string command,
            std::string rest) {
    Fields f = noPrefix(std::move(command), std::move(rest));
    f.form = Form::UserPrefix;
    f.Nick = std::move(nick);
    f.User = std::move(userName);
    f.Host = std::move(host);
    return f;
}
Fields server(std::string prefix, std::string command, std::string target, std::string params) {
    Fields f;
    f.form = Form::ServerPrefix;
    f.Server = std::move(prefix);
    f.Command = std::move(command);
    f.Target = std::move(target);
    f.Params = std::move(params);
    return f;
}

Fields parsed(const std::string& line) {
    static std::array<char, FieldCapacity::WorkCopy> work;
    ParsedLine p;
    bool taken = parseLine(line, work.data(), p);
    EXPECT_EQ(taken, p.form != Form::Ignored);
    return {p.form,
            std::string(p.Command),
            std::string(p.Rest),
            std::string(p.Nick),
            std::string(p.User),
            std::string(p.Host),
            std::string(p.Server),
            std::string(p.Target),
            std::string(p.Params)};
}

TEST(ParseLine, FormsFieldsAndLimits) {
    const std::string nul(1, '\0');
    const Case cases[] = {
        {"ping", "PING :irc.test\r\n", noPrefix("PING", ":irc.test")},
        {"ping without parameter", "PING\r\n", noPrefix("PING", "")},
        {"other P line is still split", "PONG x y\r\n", noPrefix("PONG", "x y")},
        {"unprefixed notice", "NOTICE AUTH :*** Looking up\r\n", ignored()},
        {"unknown first byte", "ERROR :Closing link\r\n", ignored()},
        {"empty line", "\r\n", ignored()},
        {"single byte", "\n", ignored()},
        {"user prefix", ":nick!user@example.com PRIVMSG #ch :hello  there\r\n",
         user("nick", "user", "example.com", "PRIVMSG", "#ch :hello  there")},
        {"user prefix, marks in any order", ":a.b!c@d JOIN #x\r\n",
         user("a.b", "c", "d", "JOIN", "#x")},
        {"user prefix without command", ":n!u@h.com\r\n", user("n", "u", "h.com", "", "")},
        // Hosts without a dot (localhost, ::1, cloaks like user/nick) are still users.
        {"no dot in the prefix is still a user", ":nick!user@host PRIVMSG #ch :a.b\r\n",
         user("nick", "user", "host", "PRIVMSG", "#ch :a.b")},
        {"a cloaked host", ":nick!~u@user/nick JOIN #ch\r\n",
         user("nick", "~u", "user/nick", "JOIN", "#ch")},
        {"a server name with a dot only", ":irc.x.org NOTICE * :hi\r\n",
         server(":irc.x.org", "NOTICE", "*", ":hi")},
        {"server prefix", ":irc.test.local 001 me :Welcome to IRC\r\n",
         server(":irc.test.local", "001", "me", ":Welcome to IRC")},
        {"fewer than three spaces", ":irc.test.local PONG irc.test.local\r\n", ignored()},
        {"three spaces anywhere are enough", ":srv  PONG x\r\n", server(":srv", "PONG", "x", "")},
        {"runs of spaces before ordinary fields, kept before a rest field",
         ":irc.x   001    me   :hi \r\n", server(":irc.x", "001", "me", "  :hi ")},
        {"runs of spaces in a user line", ":n!u@h.com   PRIVMSG   #c  :x\r\n",
         user("n", "u", "h.com", "PRIVMSG", "  #c  :x")},
        {"NUL ends the text", ":irc.x 001 me :a" + nul + "b c d\r\n",
         server(":irc.x", "001", "me", ":a")},
        {"NUL inside the prefix", ":n!u@h.c" + nul + "om PRIVMSG #c :x\r\n",
         user("n", "u", "h.c", "", "")},
        {"NUL leaves too few spaces", ":irc.x 001" + nul + " me :x\r\n", ignored()},
        {"user fields cut to capacity",
         ":" + x(70) + "!" + x(600) + "@" + x(1100) + ". " + x(25) + " " + x(2000) + "\r\n",
         user(x(63), x(511), x(1019), x(19), x(1023))},
        {"server fields cut to capacity", ":" + x(40) + " " + x(25) + " " + x(70) + " p\r\n",
         server(":" + x(28), x(19), x(63), "p")},
        {"unprefixed fields cut to capacity", "P" + x(1100) + " " + x(1100) + "\r\n",
         noPrefix("P" + x(1022), x(1023))},
        {"overlong line cut to the work copy", ":irc.x 372 me :" + x(9990) + "\r\n",
         server(":irc.x", "372", "me", ":" + x(8191 - 14 - 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fields got = parsed(c.line);
        const Fields& want = c.expected;
        EXPECT_EQ(got.form, want.form);
        EXPECT_EQ(got.Command, want.Command);
        EXPECT_EQ(got.Rest, want.Rest);
        EXPECT_EQ(got.Nick, want.Nick);
        EXPECT_EQ(got.User, want.User);
        EXPECT_EQ(got.Host, want.Host);
        EXPECT_EQ(got.Server, want.Server);
        EXPECT_EQ(got.Target, want.Target);
        EXPECT_EQ(got.Params, want.Params);
    }
}

TEST(ParseLine, NextTokenSkipsOnlyBeforeOrdinaryFields) {
    std::string_view rest;
    EXPECT_EQ(nextToken("  a  b", rest), "a");
    EXPECT_EQ(rest, " b");
    EXPECT_EQ(nextToken("   ", rest), "");
    EXPECT_EQ(rest, "");
    EXPECT_EQ(nextToken("n!u!v", rest, '!'), "n");
    EXPECT_EQ(rest, "u!v");
}

}  // namespace
}  // namespace quib
