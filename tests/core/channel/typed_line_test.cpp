// What a typed line sends and what the window shows for it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/channel/CommandLineWindow.h"
#include "core/channel/OutgoingMessage.h"
#include "core/channel/TypedLine.h"
#include "core/platform/Cp949.h"
#include "support/RecordingIrcServer.h"
#include "support/TextCodes.h"

namespace quib {
namespace {

using RecordingServer = test::RecordingIrcServer;

// Records what TypedLine does to a window instead of drawing it. An empty target means the window
// has nobody to talk to. showInQuery succeeds only for a nick already present as a key in queries;
// otherwise it returns false.
class RecordingWindow : public CommandLineWindow {
public:
    std::string messageTarget() const override { return target; }
    void showLine(std::string_view line) override { shown.emplace_back(line); }
    void clearOutput() override { ++clears; }
    void openQuery(const std::string& nick) override { opened.push_back(nick); }
    bool showInQuery(const std::string& nick, std::string_view line) override {
        // count is checked first so that a miss does not create an entry, as operator[] would.
        if (!queries.count(nick)) return false;
        queries[nick].emplace_back(line);
        return true;
    }

    std::string target = "#c";
    std::vector<std::string> shown;
    int clears = 0;
    std::vector<std::string> opened;
    std::map<std::string, std::vector<std::string>> queries;
};

// A fresh Fixture per case keeps sent text and shown lines from carrying over between cases.
struct Fixture {
    RecordingServer server;
    RecordingWindow window;
};

TEST(TypedLine, CommandsSendAndEchoWhereTheyBelong) {
    const std::string hello = cp949::fromUtf8("안녕");
    struct Case {
        const char* what;
        std::string target;  // of the window
        std::string afterSlash;
        std::string sent;
        std::vector<std::string> shown;
    };
    // Raw commands go out verbatim with CR LF and are not echoed, percent signs included. "me" and
    // "ME" both become a CTCP ACTION with the prefix before the text, echoed in colour 6. An empty
    // target sends nothing and shows a colour-3 note. /msg to another nick echoes "-> *bob*", and
    // /msg without text shows its usage.
    const Case cases[] = {
        {"raw as typed", "#c", "JOIN #x", "JOIN #x\r\n", {}},
        {"raw keeps a percent sign", "#c", "PRIVMSG bob :100%s", "PRIVMSG bob :100%s\r\n", {}},
        {"action with the attribute prefix",
         "#c",
         "me " + hello,
         test::ircCodes("PRIVMSG #c :^AACTION ^B") + hello + "\x01\r\n",
         {test::ircCodes("^C6* me ^B") + hello + "\r\n"}},
        {"action in a private window",
         "bob",
         "ME waves",
         test::ircCodes("PRIVMSG bob :^AACTION ^Bwaves^A\r\n"),
         {test::ircCodes("^C6* me ^Bwaves\r\n")}},
        {"action where nobody listens",
         "",
         "me waves",
         "",
         {test::ircCodes("^C3*** ") + cp949::fromUtf8("이 창에서는 말할 상대가 없습니다.") +
          "\r\n"}},
        {"message to someone else, shown here",
         "#c",
         "msg bob hi there",
         "PRIVMSG bob :hi there\r\n",
         {test::ircCodes("^B-> *bob*^B hi there\r\n")}},
        {"usage",
         "#c",
         "msg bob",
         "",
         {test::ircCodes("^C3*** ") + cp949::fromUtf8("사용법: /msg 닉네임 할말") + "\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.window.target = c.target;
        // The third argument is the attribute prefix put in front of the typed text; here it is
        // bold.
        TypedLine::runCommand(f.server, f.window, "\x02", c.afterSlash);
        EXPECT_EQ(f.server.sent, c.sent);
        EXPECT_EQ(f.window.shown, c.shown);
    }
}

TEST(TypedLine, QueryClearAndMessagesToAnOpenPrivateWindow) {
    Fixture f;
    TypedLine::runCommand(f.server, f.window, {}, "query bob");
    EXPECT_EQ(f.window.opened, std::vector<std::string>{"bob"});
    TypedLine::runCommand(f.server, f.window, {}, "clear");
    EXPECT_EQ(f.window.clears, 1);
    EXPECT_EQ(f.server.sent, "");

    // Creating bob's entry opens his private window, so the echo of /msg goes there as "<me> hi"
    // and not into this window.
    f.window.queries["bob"];
    TypedLine::runCommand(f.server, f.window, "\x02", "msg bob hi");
    EXPECT_EQ(f.server.sent, "PRIVMSG bob :hi\r\n");
    EXPECT_TRUE(f.window.shown.empty());
    EXPECT_EQ(f.window.queries["bob"], std::vector<std::string>{test::ircCodes("^B<me>^O hi\r\n")});
}

TEST(TypedLine, DccCommandsStartTheSameOffersAsTheMenus) {
    Fixture f;
    TypedLine::runCommand(f.server, f.window, {}, "dcc chat bob");
    TypedLine::runCommand(f.server, f.window, {}, "dcc send carol");
    // Everything after the nick, including the space inside the path, stays in the offer. DCC
    // commands record offers and send no text to the server.
    TypedLine::runCommand(f.server, f.window, {}, "dcc send dave /tmp/a b.txt");
    EXPECT_EQ(f.server.offers, (std::vector<std::string>{"SCHT bob", "SSND carol",
                                                         "SSND dave /tmp/a b.txt"}));
    EXPECT_EQ(f.server.sent, "");
    // Without "chat" or "send", no offer is made and one usage line is shown.
    TypedLine::runCommand(f.server, f.window, {}, "dcc bob");
    EXPECT_EQ(f.server.offers.size(), 3u);
    ASSERT_EQ(f.window.shown.size(), 1u);
    EXPECT_NE(f.window.shown[0].find(cp949::fromUtf8("사용법: /dcc chat 닉네임")), std::string::npos);
}

TEST(TypedLine, PlainTextGoesToTheWindowsTargetInPiecesEachEchoed) {
    Fixture f;
    const std::string text(1000, 'x');
    TypedLine::sendMessage(f.server, f.window, "\x02", text);
    ASSERT_EQ(f.window.shown.size(), 3u);
    // room is the piece size OutgoingMessage gives for this nick and target. The last echo holding
    // 1000 - 2*room x's shows that the first two pieces were full.
    const size_t room = OutgoingMessage::room("me", "#c", 1);
    EXPECT_EQ(f.window.shown[2],
              test::ircCodes("^B<me>^O ^B") + std::string(1000 - 2 * room, 'x') + "\r\n");
    size_t lines = 0;
    // Each piece is its own PRIVMSG that starts with the prefix, so counting that header counts
    // the pieces.
    for (size_t at = f.server.sent.find("PRIVMSG #c :\x02"); at != std::string::npos;
         at = f.server.sent.find("PRIVMSG #c :\x02", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u);

    Fixture status;
    status.window.target.clear();
    // With no target, plain text sends nothing and shows a single note instead.
    TypedLine::sendMessage(status.server, status.window, {}, "hello");
    EXPECT_EQ(status.server.sent, "");
    EXPECT_EQ(status.window.shown.size(), 1u);
}

}  // namespace
}  // namespace quib
