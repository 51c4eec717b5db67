// Lines from others that name us.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/channel/Mention.h"
#include "support/TextCodes.h"

namespace quib {
namespace {

using test::k;

std::string u8(const char* text) {
    return text;  // the source is UTF-8
}

TEST(Mention, OwnNickAsAWord) {
    struct Case {
        std::string text;
        std::string nick;
        bool named;
    };
    const Case cases[] = {
        {"hi me", "me", true},
        {"Me: look", "me", true},
        {"ME!", "me", true},
        {"(me)", "me", true},
        {"meet me", "me", true},
        {"meet", "me", false},
        {"some", "me", false},
        {"me_too", "me", false},
        {"<me>", "me", true},
        {"[me]", "me", false},  // brackets belong to nicks
        {"abc", "", false},
        {k("me님 안녕"), "me", true},
        {k("철수야 밥먹자"), k("철수"), true},
        {k("김철수 왔다"), k("철수"), false},
        {k("철수"), k("철수"), true},
        // The second byte of 똠 is "c": a nick "c" is not found inside it.
        {k("똠"), "c", false},
        {k("똠 c"), "c", true},
        // Anywhere in the line, in CP949 and in UTF-8 (five syllables make an odd byte count
        // before the space).
        {k("반갑습니다 quiba 님!"), "quiba", true},
        {u8("반갑습니다 quiba 님!"), "quiba", true},
        {u8("반갑습니다 quiba님!"), "quiba", true},
        {u8("반갑습니다 김quiba"), "quiba", false},
        {u8("똠 c"), "c", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mention::namesNick(c.text, c.nick), c.named) << c.text << " / " << c.nick;
}

// Letters compare as the server folds nicks, whichever way the line writes them.
TEST(Mention, LettersFoldAsTheServerFoldsNicks) {
    const NameRules rfc1459{CaseMapping::Rfc1459, false};
    const NameRules strict{CaseMapping::StrictRfc1459, false};
    const NameRules ascii{CaseMapping::Ascii, false};
    struct Case {
        const char* text;
        const char* nick;
        NameRules rules;
        bool named;
    };
    const Case cases[] = {
        {"hi [Bot]!", "{bot}", rfc1459, true},
        {"hi {BOT}!", "[bot]", rfc1459, true},
        {"hi [Bot]!", "{bot}", ascii, false},
        {"ask ~me", "^me", rfc1459, true},
        {"ask ~me", "^me", strict, false},
        {"ask |x| now", "\\x\\", rfc1459, true},
        {"AbCdE", "abcde", ascii, true},
        {"abcd", "abcde", ascii, false},           // the line ends before the nick does
        {"xx abcdx abcde", "abcde", ascii, true},  // a near miss before the mention
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mention::namesNick(c.text, c.nick, c.rules), c.named)
            << c.text << " / " << c.nick;
}

ChatMessage talk(MessageKind kind, std::string_view nick, std::string_view text,
                 bool own = false) {
    ChatMessage message;
    message.kind = kind;
    message.nick = nick;
    message.text = text;
    message.own = own;
    message.toChannel = true;
    return message;
}

TEST(Mention, OnlyMessagesAndActionsOfOthersCount) {
    using K = MessageKind;
    struct Case {
        ChatMessage message;
        bool named;
    };
    const Case cases[] = {
        {talk(K::Message, "bob", "hey me, look"), true},
        {talk(K::Message, "bob", "hey you"), false},
        {talk(K::Action, "bob", "pokes me"), true},
        {talk(K::Action, "me", "waves at me"), false},               // our own action
        {talk(K::Message, "me", "I am me", true), false},            // our own line
        {talk(K::Message, "Me", "talking to me"), false},            // from us, any case
        {talk(K::Notice, "bob", "me: notices do not count"), false},  // as before: no notice
        {talk(K::Part, "bob", "bye me"), false},                     // an event's reason
        {talk(K::Topic, "bob", "me me me"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mention::inMessage(c.message, "me"), c.named) << c.message.text;
}

// Highlight words: a word of nick characters as a word, a Korean one wherever it stands, in
// either encoding of the text; never in our own lines or in events.
TEST(Mention, HighlightWordsMarkOthersLines) {
    using K = MessageKind;
    const std::vector<std::string> words{"quib", k("민수"), "  "};
    const std::string cp949Korean = k("민수야 안녕");
    const std::string cp949Title = k("김민수님");
    const std::string utf8Korean = u8("민수 왔어?");
    struct Case {
        ChatMessage message;
        bool marked;
    };
    const Case cases[] = {
        {talk(K::Message, "bob", "try Quib today"), true},
        {talk(K::Message, "bob", "quibble"), false},
        {talk(K::Message, "bob", cp949Korean), true},
        {talk(K::Message, "bob", cp949Title), true},
        {talk(K::Message, "bob", utf8Korean), true},
        {talk(K::Action, "bob", "waves at quib"), true},
        {talk(K::Message, "me", "quib is mine", true), false},
        {talk(K::Join, "quib", "quib"), false},
        {talk(K::Message, "bob", "nothing here"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.text);
        EXPECT_EQ(Mention::inMessage(c.message, "me", words), c.marked);
    }
    EXPECT_FALSE(Mention::inMessage(talk(K::Message, "bob", "quib"), "me", {}));
}

}  // namespace
}  // namespace quib
