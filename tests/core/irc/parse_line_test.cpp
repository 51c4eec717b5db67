// Classification and splitting of server lines.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/irc/ParsedLine.h"

namespace quib {
namespace {

using Form = ParsedLine::Form;

// ParsedLine's text fields copied into owned strings, so they outlive the shared work buffer;
// fields that do not belong to a form stay empty.
struct Fields {
    Form form = Form::Ignored;
    std::string Command, Rest, Nick, User, Host, Server, Target, Params;
};

struct Case {
    const char* name;
    std::string line;
    Fields expected;
};

// n copies of 'x', to build lines just past each field's capacity.
std::string x(size_t n) {
    return std::string(n, 'x');
}

// Every field empty and the form Ignored, as parsed() gives for a line that is not taken.
Fields ignored() {
    return {};
}
// A line without a prefix keeps its command and the rest of the line unsplit.
Fields noPrefix(std::string command, std::string rest) {
    Fields f;
    f.form = Form::NoPrefix;
    f.Command = std::move(command);
    f.Rest = std::move(rest);
    return f;
}
// The unprefixed fields plus the three parts of nick!user@host.
Fields user(std::string nick, std::string userName, std::string host, std::string command,
            std::string rest) {
    Fields f = noPrefix(std::move(command), std::move(rest));
    f.form = Form::UserPrefix;
    f.Nick = std::move(nick);
    f.User = std::move(userName);
    f.Host = std::move(host);
    return f;
}
// Server keeps its leading ":", and what follows the command is split into target and params
// instead of Rest.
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
    // parseLine writes into this buffer and the views it leaves point into it, so each field is
    // copied out before the next call reuses it.
    static std::array<char, FieldCapacity::WorkCopy> work;
    ParsedLine p;
    bool taken = parseLine(line, work.data(), p);
    // parseLine must answer true exactly when the line is not Ignored.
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

// An unprefixed line is taken only when it starts with "P". A prefix with "!" and "@" makes a user
// line whatever its host looks like; any other prefix makes a server line, which needs three
// spaces in the whole line or is ignored. A NUL ends the text where it stands.
TEST(ParseLine, FormsFieldsAndLimits) {
    const std::string nul(1, '\0');
    // Each field is cut to its capacity: nick 63 bytes, user 511, host 1019, command 19, target
    // 63, rest and params 1023, server name 29 with its colon. In the last case the 14 bytes
    // before the params and their ":" leave 8176 x's, so the text stops at 8191 bytes.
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
    // The fields are compared one by one so that a failure names the field that differs.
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
    // nextToken skips leading spaces, stops at the first separator and takes only that one
    // separator out of rest, so "  a  b" gives "a" and leaves " b".
    EXPECT_EQ(nextToken("  a  b", rest), "a");
    EXPECT_EQ(rest, " b");
    // Spaces alone give an empty token and an empty rest.
    EXPECT_EQ(nextToken("   ", rest), "");
    EXPECT_EQ(rest, "");
    EXPECT_EQ(nextToken("n!u!v", rest, '!'), "n");
    EXPECT_EQ(rest, "u!v");
}

}  // namespace
}  // namespace quib

namespace quib {
namespace {

// The parameters as param(i) lists them, whether the last came after " :", and the raw tag text
// without its "@".
struct ParamsCase {
    const char* name;
    std::string line;
    std::vector<std::string> params;
    bool trailing;
    std::string tags;
};

TEST(ParseLine, ParametersAndTagsAreCutOnce) {
    // In the server form the target counts as the first parameter. Middles are split on runs of
    // spaces, a trailing keeps its inner and end spaces, and the fifteenth parameter takes the
    // rest of the line as written, ":" included.
    const ParamsCase cases[] = {
        {"middles and trailing", ":n!u@h PRIVMSG #c :hello  there \r\n", {"#c", "hello  there "},
         true, ""},
        {"no trailing", ":n!u@h MODE #c +o  bob\r\n", {"#c", "+o", "bob"}, false, ""},
        {"empty trailing", ":n!u@h PART #c :\r\n", {"#c", ""}, true, ""},
        {"server form: the target first", ":irc.x 353 me = #c :@a +b\r\n",
         {"me", "=", "#c", "@a +b"}, true, ""},
        {"ping", "PING :irc.x\r\n", {"irc.x"}, true, ""},
        {"the fifteenth takes the rest",
         ":irc.x 005 me 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 :x\r\n",
         {"me", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14 15 :x"},
         false, ""},
        {"tags before a user line", "@time=2026-01-01T00:00:00Z;msgid=a\\sb :n!u@h JOIN #c\r\n",
         {"#c"}, false, "time=2026-01-01T00:00:00Z;msgid=a\\sb"},
        {"tags before a server line", "@x :irc.x 001 me :hi\r\n", {"me", "hi"}, true, "x"},
    };
    // One work buffer serves every case, since each ParsedLine is read before the next parse.
    std::array<char, FieldCapacity::WorkCopy> work;
    for (const ParamsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedLine p;
        ASSERT_TRUE(parseLine(c.line, work.data(), p));
        std::vector<std::string> got;
        for (size_t i = 0; i < p.paramCount; ++i) got.emplace_back(p.param(i));
        EXPECT_EQ(got, c.params);
        EXPECT_EQ(p.hasTrailing, c.trailing);
        EXPECT_EQ(p.Tags, c.tags);
        // Asking for the parameter one past the last gives "", so a caller can read an optional
        // parameter without checking the count.
        EXPECT_EQ(p.param(p.paramCount), "");
    }
    // Tags alone, or before an unknown form, make no line.
    ParsedLine p;
    EXPECT_FALSE(parseLine("@a=b\r\n", work.data(), p));
    EXPECT_FALSE(parseLine("@a=b ERROR :x\r\n", work.data(), p));
}

TEST(ParseLine, TheRestFromAParameterKeepsTheTextAsWritten) {
    std::array<char, FieldCapacity::WorkCopy> work;
    ParsedLine p;
    ASSERT_TRUE(parseLine(":n!u@h KICK #c bob :be  nice \r\n", work.data(), p));
    // rawFrom(i) gives the line from parameter i on as written, the ":" of a trailing included;
    // restFrom drops that ":" and gives "" past the last parameter.
    EXPECT_EQ(p.rawFrom(1), "bob :be  nice ");
    EXPECT_EQ(p.rawFrom(2), ":be  nice ");
    EXPECT_EQ(p.restFrom(2), "be  nice ");
    EXPECT_EQ(p.restFrom(3), "");
    ASSERT_TRUE(parseLine(":irc.x 332 me #c :a topic\r\n", work.data(), p));
    // In the server form index 0 is the target, so restFrom(1) starts at the channel.
    EXPECT_EQ(p.rawFrom(0), "me");
    EXPECT_EQ(p.restFrom(1), "#c :a topic");
    EXPECT_EQ(p.restFrom(2), "a topic");
}

}  // namespace
}  // namespace quib
