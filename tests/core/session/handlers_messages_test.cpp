// What the handlers make of each server event before it is formatted: the typed message a
// conversation stores and its window reads (who, to whom, what kind, which words, whose).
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
