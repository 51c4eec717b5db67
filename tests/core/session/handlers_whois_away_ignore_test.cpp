// WHOIS replies as one block where they were asked for, away replies and our own away state,
// and the ignore list's hold over talk, CTCP and DCC offers.
#include <algorithm>

#include "core/channel/CommandLineWindow.h"
#include "core/channel/TypedLine.h"
#include "core/irc/IgnoreList.h"
#include "support/MainSockHarness.h"
#include "support/TextCodes.h"

namespace quib::test {
namespace {

class WhoisAwayIgnore : public HandlerFixture {
protected:
    // Lines of the status log that are not raw server lines (those begin with ':').
    std::vector<std::string> statusNotes() const {
        std::vector<std::string> notes;
        for (const std::string& line : statusLines())
            if (line.empty() || line.front() != ':') notes.push_back(line);
        return notes;
    }
};

std::string event(const std::string& utf8) {
    return ircCodes("^C3") + k(utf8) + "\r\n";
}

// The same line as the status window's notes read back: without its colour code and line end.
std::string note(const std::string& eventLine) {
    return eventLine.substr(2, eventLine.size() - 4);
}

// Every reply of a full WHOIS, then its end: one block, in order, in the channel that asked.
const char* const kWhoisReplies[] = {
    ":irc.test 311 me bob ~bob host.example.net * :Bob Kim",
    ":irc.test 319 me bob :@#c +#d #e ",
    ":irc.test 312 me bob irc.test :Test server",
    ":irc.test 313 me bob :is an IRC operator",
    ":irc.test 301 me bob :gone fishing",
    ":irc.test 671 me bob :is using a secure connection",
    ":irc.test 330 me bob bobacct :is logged in as",
    ":irc.test 338 me bob 127.0.0.5 :actually using host",
    // 3,725 seconds idle; signed on 2025-12-12 09:05:07 UTC.
    ":irc.test 317 me bob 3725 1765530307 :seconds idle, signon time",
    ":irc.test 318 me bob :End of /WHOIS list.",
};

const std::vector<std::string> kWhoisBlock = {
    event("*** bob 님의 정보 (WHOIS) ***"),
    event("    주소: ~bob@host.example.net   실제이름: Bob Kim"),
    event("    채널: @#c +#d #e"),
    event("    서버: irc.test (Test server)"),
    event("    IRC 운영자입니다 (is an IRC operator)"),
    event("    자리비움: gone fishing"),
    event("    보안 연결(TLS)로 접속 중입니다"),
    event("    계정: bobacct"),
    event("    실제 주소: 127.0.0.5"),
    event("    유휴 시간: 1시간 2분 5초   접속 시각: 2025년12월12일 오전9시5분7초"),
};

TEST_F(WhoisAwayIgnore, WhoisRepliesBecomeOneBlockInTheWindowThatAsked) {
    joinAsMe({"#c", "#d"});
    sock.askWhois("bob", "#c");
    EXPECT_EQ(sent(), "WHOIS bob\r\n");
    const size_t notesBefore = statusNotes().size();
    for (const char* reply : kWhoisReplies) feed(reply);
    EXPECT_EQ(window("#c")->lines, kWhoisBlock);
    EXPECT_TRUE(window("#d")->lines.empty());
    EXPECT_EQ(statusNotes().size(), notesBefore) << statusText();

    // Asked from the status window (and replies for a nick in another case), or not asked
    // here at all: the status window.
    for (const char* origin : {"", "nobody-asked"}) {
        if (std::string(origin) != "nobody-asked") sock.askWhois("BOB", origin);
        for (const char* reply : kWhoisReplies) feed(reply);
        const std::vector<std::string> notes = statusNotes();
        ASSERT_GE(notes.size(), kWhoisBlock.size());
        const std::vector<std::string> tail(notes.end() - std::ptrdiff_t(kWhoisBlock.size()),
                                            notes.end());
        std::vector<std::string> expected;
        for (const std::string& line : kWhoisBlock) expected.push_back(note(line));
        EXPECT_EQ(tail, expected) << origin;
        EXPECT_EQ(window("#c")->lines.size(), kWhoisBlock.size());
    }

    // A nick that is not there: the error says so where it was typed, and no block follows.
    sock.askWhois("ghost", "#d");
    feed(":irc.test 401 me ghost :No such nick/channel");
    feed(":irc.test 318 me ghost :End of /WHOIS list.");
    EXPECT_EQ(window("#d")->lines,
              std::vector<std::string>{event("*** ghost: 그런 닉네임이나 채널이 없습니다.")});
}

// "/whois" and "/away" typed in a window.
class RecordingWindow : public CommandLineWindow {
public:
    explicit RecordingWindow(std::string target) : target_(std::move(target)) {}
    std::string messageTarget() const override { return target_; }
    void showLine(std::string_view line) override { lines.emplace_back(line); }
    void clearOutput() override {}
    void openQuery(const std::string&) override {}
    bool showInQuery(const std::string&, std::string_view) override { return false; }
    std::vector<std::string> lines;

private:
    std::string target_;
};

TEST_F(WhoisAwayIgnore, AwayIsSentConfirmedAndShownOncePerMessage) {
    joinAsMe({"#c"});
    RecordingWindow status("");
    struct Typed {
        const char* afterSlash;
        const char* sent;
    } typed[] = {
        {"away gone for lunch", "AWAY :gone for lunch\r\n"},
        {"AWAY", "AWAY\r\n"},
        {"whois kim", "WHOIS kim\r\n"},
    };
    for (const Typed& t : typed) {
        TypedLine::runCommand(sock, status, {}, t.afterSlash);
        EXPECT_EQ(sent(), t.sent) << t.afterSlash;
    }

    // The WHOIS typed above ends without a word about kim: no block.
    feed(":irc.test 318 me kim :End of /WHOIS list.");
    EXPECT_FALSE(sock.away());
    feed(":irc.test 306 me :You have been marked as being away");
    EXPECT_TRUE(sock.away());
    feed(":irc.test 305 me :You are no longer marked as being away");
    EXPECT_FALSE(sock.away());
    const std::vector<std::string> notes = statusNotes();
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[notes.size() - 2],
              note(event("*** 자리비움 상태가 되었습니다. (돌아오려면 /away) ***")));
    EXPECT_EQ(notes.back(), note(event("*** 자리비움이 해제되었습니다. ***")));

    // Every message to an away nick brings a 301; its window shows each away message once.
    sock.privateWindows()->open("kim");
    for (const char* message : {"lunch", "lunch", "lunch", "meeting", "meeting"})
        feed(std::string(":irc.test 301 me KIM :") + message);
    EXPECT_EQ(privateWindow("kim")->ownLines,
              (std::vector<std::string>{event("*** KIM 님은 자리를 비웠습니다: lunch"),
                                        event("*** KIM 님은 자리를 비웠습니다: meeting")}));
    // Back and away again with the same words: shown again.
    feed(":kim!u@h AWAY");
    feed(":irc.test 301 me kim :meeting");
    EXPECT_EQ(privateWindow("kim")->ownLines.size(), 3u);
}

TEST_F(WhoisAwayIgnore, IgnoredSendersLeaveOneStatusLineAMinute) {
    joinAsMe({"#c"});
    IgnoreList& ignore = *sock.ignoreList();
    ASSERT_TRUE(ignore.add("bob[1]"));
    ASSERT_TRUE(ignore.add("*!*@*.spam.example"));
    const size_t notesBefore = statusNotes().size();
    // Each from an ignored sender, in every kind of talk; the nick by the server's case
    // mapping (rfc1459: "{" is the lower case of "[").
    const char* const dropped[] = {
        ":BOB{1}!u@h PRIVMSG #c :hello",
        ":bob{1}!u@h PRIVMSG #c :\x01"
        "ACTION waves\x01",
        ":bob[1]!u@h NOTICE #c :notice",
        ":bob[1]!u@h PRIVMSG me :private",
        ":bob[1]!u@h NOTICE me :private notice",
        ":bob[1]!u@h PRIVMSG me :\x01VERSION\x01",
        ":bob[1]!u@h PRIVMSG me :\x01"
        "DCC SEND a.txt 2130706433 5000 10\x01",
        ":eve!e@mail.SPAM.example PRIVMSG #c :buy now",
        ":eve!e@mail.spam.example PRIVMSG me :\x01"
        "DCC CHAT chat 2130706433 5001\x01",
    };
    for (const char* line : dropped) feed(line);
    EXPECT_TRUE(window("#c")->lines.empty());
    EXPECT_EQ(privateWindow("bob[1]"), nullptr);
    EXPECT_TRUE(dcc.calls.empty());
    EXPECT_EQ(sent(), "");
    const std::vector<std::string> notes = statusNotes();
    ASSERT_EQ(notes.size(), notesBefore + 1) << statusText();
    EXPECT_EQ(notes.back(),
              note(event("*** 무시 목록에 있는 BOB{1} 님의 메시지를 받지 않았습니다. "
                    "(이 알림은 1분에 한 번만 나옵니다)")));

    // Others are heard; a nick like an ignored one is not the same.
    feed(":bob!u@h PRIVMSG #c :hi");
    feed(":eve!e@spam.example.org PRIVMSG #c :hi");
    EXPECT_EQ(window("#c")->lines.size(), 2u);
    // Taken off the list: heard again.
    ASSERT_TRUE(ignore.remove("BOB{1}"));
    feed(":bob[1]!u@h PRIVMSG #c :back");
    EXPECT_EQ(window("#c")->lines.size(), 3u);
}

TEST_F(WhoisAwayIgnore, IgnoreCommandsChangeTheListAndSayHowItStands) {
    RecordingWindow window("#c");
    struct Step {
        const char* afterSlash;
        std::string shown;
    } steps[] = {
        {"ignore", event("*** 무시 목록이 비어 있습니다.")},
        {"ignore bob", event("*** bob 님을 무시합니다. 메시지, CTCP, DCC 요청을 받지 않습니다.")},
        {"ignore BOB", event("*** BOB 님은 이미 무시 목록에 있습니다.")},
        {"ignore ~u@*.example",
         event("*** *!~u@*.example 님을 무시합니다. 메시지, CTCP, DCC 요청을 받지 않습니다.")},
        {"ignore nick!", event("*** nick! (은)는 닉네임이나 nick!user@host 형식이 아닙니다.")},
        {"ignore", event("*** 무시 목록: bob *!~u@*.example")},
        {"unignore Bob", event("*** Bob 님을 더 이상 무시하지 않습니다.")},
        {"unignore bob", event("*** 무시 목록에 bob 이(가) 없습니다.")},
        {"unignore", event("*** 사용법: /unignore 닉네임 또는 nick!user@host")},
    };
    for (const Step& step : steps) {
        window.lines.clear();
        TypedLine::runCommand(sock, window, {}, step.afterSlash);
        ASSERT_EQ(window.lines.size(), 1u) << step.afterSlash;
        EXPECT_EQ(window.lines.front(), step.shown) << step.afterSlash;
    }
    EXPECT_EQ(sent(), "");
    // Kept for the next start.
    EXPECT_EQ(IgnoreList(install.paths()).masks(), (std::vector<std::string>{"*!~u@*.example"}));
}

}  // namespace
}  // namespace quib::test
