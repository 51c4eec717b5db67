// What the handlers make of each server event before it is formatted: the typed message a
// conversation stores and its window reads (who, to whom, what kind, which words, whose).
#include <set>

#include "core/channel/LineRecorder.h"
#include "support/MainSockHarness.h"

namespace quib::test {
namespace {

using K = MessageKind;

RecordedMessage said(K kind, std::string nick, std::string target, std::string text = {},
                     std::string subject = {}) {
    RecordedMessage m;
    m.kind = kind;
    m.nick = std::move(nick);
    m.target = std::move(target);
    m.text = std::move(text);
    m.subject = std::move(subject);
    return m;
}

RecordedMessage with(RecordedMessage m, bool own, bool mention = false, bool hasReason = false) {
    m.own = own;
    m.mention = mention;
    m.hasReason = hasReason;
    return m;
}

class TypedMessages : public HandlerFixture {};

TEST_F(TypedMessages, EveryChannelEventBecomesOneMessage) {
    joinAsMe({"#c"});
    profile.highlightWords = {"quib"};
    struct Case {
        const char* line;
        RecordedMessage want;
    };
    const Case cases[] = {
        {":bob!u@h PRIVMSG #c :hello", said(K::Message, "bob", "#c", "hello")},
        {":bob!u@h PRIVMSG #c :hey me, look", with(said(K::Message, "bob", "#c", "hey me, look"), false, true)},
        {":bob!u@h PRIVMSG #c :try quib", with(said(K::Message, "bob", "#c", "try quib"), false, true)},
        {":bob!u@h PRIVMSG #c :\x01" "ACTION waves at me\x01", with(said(K::Action, "bob", "#c", "waves at me"), false, true)},
        {":bob!u@h NOTICE #c :me, a notice", said(K::Notice, "bob", "#c", "me, a notice")},
        {":carol!u@h JOIN #c", said(K::Join, "carol", "#c")},
        {":carol!u@h PART #c :bye me", with(said(K::Part, "carol", "#c", "bye me"), false, false, true)},
        {":bob!u@h MODE #c +o me", said(K::Mode, "bob", "#c", "+o me")},
        {":bob!u@h TOPIC #c :me me me", said(K::Topic, "bob", "#c", "me me me")},
        {":bob!u@h NICK :robert", said(K::Nick, "bob", "", "", "robert")},
        {":robert!u@h KICK #c me :out", with(said(K::Kick, "robert", "#c", "out", "me"), true, false, true)},
        {":me!u@h JOIN #c", with(said(K::Join, "me", "#c"), true)},
        {":dave!u@h JOIN #c", said(K::Join, "dave", "#c")},
        {":dave!u@h QUIT :me too", said(K::Quit, "dave", "", "me too")},
    };
    FakeChannelView* window = this->window("#c");
    ASSERT_NE(window, nullptr);
    window->state.addMember("bob", Rank::Plain);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        window->messages.clear();
        feed(c.line);
        ASSERT_FALSE(window->messages.empty());
        EXPECT_EQ(window->messages.front(), c.want);
        // The mark in the pane is the message's own.
        const LineStore& lines = window->state.lines();
        EXPECT_EQ(lines.highlighted(lines.lineCount() - 1), c.want.mention);
    }
}

// Private talk goes to the sender's window typed as such; the window notes of an away partner
// are typed too, and nothing said to us in private counts as a channel mention.
TEST_F(TypedMessages, PrivateTalkAndAwayNotesAreTyped) {
    joinAsMe({});
    feed(":bob!u@h PRIVMSG me :hi me");
    feed(":bob!u@h PRIVMSG me :\x01" "ACTION waves\x01");
    feed(":bob!u@h NOTICE me :psst");
    feed(":bob!u@h AWAY :lunch");
    feed(":bob!u@h AWAY");
    FakePrivateView* window = privateWindow("bob");
    ASSERT_NE(window, nullptr);
    const std::vector<RecordedMessage> want = {
        said(K::Message, "bob", "me", "hi me"), said(K::Action, "bob", "me", "waves"),
        said(K::Notice, "bob", "me", "psst"),  said(K::Away, "bob", "", "lunch"),
        said(K::Back, "bob", ""),
    };
    EXPECT_EQ(window->messages, want);
}

}  // namespace
}  // namespace quib::test

namespace quib::test {
namespace {

class Recorder : public LineRecorder {
public:
    explicit Recorder(std::vector<std::string>& lines) : lines_(lines) {}
    void record(std::string_view shown) override { lines_.emplace_back(shown); }

private:
    std::vector<std::string>& lines_;
};

// In a quiet channel the pane is spared and the member list and the log are not: a split's
// quits fold into one line, a stranger's join is hidden, and the log keeps every line.
TEST_F(TypedMessages, AQuietChannelSparesThePaneButNotTheListOrTheLog) {
    joinAsMe({"#c"});
    profile.memberLines = 1;
    sock.applyWindowOptions();
    FakeChannelView* window = this->window("#c");
    ASSERT_NE(window, nullptr);
    std::vector<std::string> logged;
    window->state.lines().setRecorder(std::make_unique<Recorder>(logged));
    for (const char* nick : {"a", "b", "c", "talker"}) window->state.addMember(nick, Rank::Plain);
    window->lines.clear();

    feed(":talker!u@h PRIVMSG #c :hi");
    feed(":stranger!u@h JOIN #c");
    feed(":a!u@h QUIT :hub.net leaf.net");
    feed(":b!u@h QUIT :hub.net leaf.net");
    feed(":talker!u@h PART #c");
    EXPECT_EQ(window->lines.size(), 2u);  // the talk and the talker's part
    EXPECT_EQ(captions("#c"), (std::vector<std::string>{"c", "stranger"}));
    EXPECT_EQ(logged.size(), 5u);

    window->state.showFolds(true);
    ASSERT_EQ(window->lines.size(), 3u);
    EXPECT_EQ(window->lines.back(), "\x03" "3" + k("넷스플릿: hub.net ↔ leaf.net, 2명") + "\r\n");
    EXPECT_EQ(window->messages.back().kind, MessageKind::Note);
    EXPECT_EQ(logged.size(), 5u);  // the fold is no line of its own in the log
}

// Nick colours: someone else's talk shows the nick in its colour, the same for the same nick in
// any case; a mention and our own line keep the plain look.
TEST_F(TypedMessages, NicksOfOthersTalkGetAStableColour) {
    joinAsMe({"#c"});
    profile.nickColours = true;
    FakeChannelView* window = this->window("#c");
    ASSERT_NE(window, nullptr);
    window->lines.clear();
    feed(":Bob!u@h PRIVMSG #c :hello");
    feed(":bob!u@h PRIVMSG #c :again");
    feed(":bob!u@h PRIVMSG #c :hey me");
    ASSERT_EQ(window->lines.size(), 3u);
    const std::string colour(EventTexts::nickColour("bob"));
    EXPECT_EQ(window->lines[0], "\x02<" + colour + "Bob\x03>\x02 hello\r\n");
    EXPECT_EQ(window->lines[1], "\x02<" + colour + "bob\x03>\x02 again\r\n");
    EXPECT_EQ(window->lines[2], "\x02<bob>\x02 hey me\r\n");
    // Different nicks spread over the colours.
    std::set<std::string_view> used;
    for (const char* nick : {"alice", "bob", "carol", "dave", "erin", "frank", "grace", "heidi"})
        used.insert(EventTexts::nickColour(nick));
    EXPECT_GE(used.size(), 4u);
}

}  // namespace
}  // namespace quib::test
