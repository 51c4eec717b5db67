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

TEST(Mention, OnlyMessagesAndActionsOfOthersCount) {
    struct Case {
        const char* line;
        bool named;
    };
    const Case cases[] = {
        {"^B<bob>^B hey me, look", true},
        {"^B<bob>^B hey you", false},
        {"^C6* bob pokes me", true},
        {"^C6* me waves", false},                       // our own action echo
        {"^B<me>^O I am me", false},                    // our own echo
        {"^B<Me>^B talking to me", false},              // from us, any case
        {"^C3*** me 님이 입장하셨습니다. ***", false},  // an event
        {"^B<bob", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mention::inDisplayLine(test::ircCodes(c.line), "me"), c.named) << c.line;
}

// Highlight words: a word of nick characters as a word, a Korean one wherever it stands, in
// either encoding of the line; never in our own lines or in events.
TEST(Mention, HighlightWordsMarkOthersLines) {
    const std::vector<std::string> words{"quib", k("민수"), "  "};
    struct Case {
        std::string line;
        bool marked;
    };
    const Case cases[] = {
        {"\x02<bob>\x02 try Quib today", true},
        {"\x02<bob>\x02 quibble", false},
        {"\x02<bob>\x02 " + k("민수야 안녕"), true},
        {"\x02<bob>\x02 " + k("김민수님"), true},
        {"\x02<bob>\x02 " + u8("민수 왔어?"), true},  // a UTF-8 line
        {"\x03" "6* bob waves at quib", true},
        {"\x02<me>\x02 quib is mine", false},
        {"\x03" "3*** quib (u@h) joined", false},
        {"\x02<bob>\x02 nothing here", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Mention::wordInDisplayLine(c.line, "me", words), c.marked);
    }
    EXPECT_FALSE(Mention::wordInDisplayLine("\x02<bob>\x02 quib", "me", {}));
}

}  // namespace
}  // namespace quib
