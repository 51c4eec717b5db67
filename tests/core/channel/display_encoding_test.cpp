// Lines shown as UTF-8 or as CP949.
#include <gtest/gtest.h>

#include <string>

#include "core/channel/DisplayEncoding.h"
#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"

namespace quib {
namespace {

// showAsUtf8 is true only for strictly valid UTF-8 that has at least one multi-byte sequence, so
// ASCII and empty input are false. Overlong forms, surrogates, values past U+10FFFF, cut sequences
// and lone continuation bytes all fail. One invalid byte anywhere, such as CP949 in a mostly UTF-8
// line, makes the whole line false.
TEST(DisplayEncoding, StrictlyValidUtf8WithAMultiByteSequence) {
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"Korean in UTF-8", "\xEC\x95\x88\xEB\x85\x95 hi", true},
        {"Korean in CP949", cp949::fromUtf8("안녕 hi"), false},
        {"CP949 with the awkward 똠 뷁", cp949::fromUtf8("똠뷁"), false},
        {"ASCII only", "hello, world", false},
        {"empty", "", false},
        {"mixed ASCII and UTF-8 with codes", "\x02<bob>\x02 caf\xC3\xA9 \xF0\x9F\x98\x80", true},
        // CP949 that happens to be valid UTF-8 (짜 is C2 A5, "¥"): shown as UTF-8.
        {"rare CP949 that is valid UTF-8", cp949::fromUtf8("짜"), true},
        {"CP949 and UTF-8 in one line", cp949::fromUtf8("안녕") + " \xEC\x95\x88", false},
        {"overlong", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut short", "ok \xEC\x95", false},
        {"lone continuation", "\x80", false},
    };
    for (const Case& c : cases) EXPECT_EQ(DisplayEncoding::showAsUtf8(c.bytes), c.utf8) << c.what;
}

TEST(DisplayEncoding, TheLineStoreShowsEachLineInItsOwnEncoding) {
    LineStore store;
    // Display lines lose their \x02 codes in text(), while appendRaw lines are shown as they are;
    // both kinds are decoded line by line.
    store.appendDisplayLine("\x02<bob>\x02 \xEC\x95\x88\xEB\x85\x95\r\n");
    store.appendDisplayLine("\x02<kim>\x02 " + cp949::fromUtf8("안녕") + "\r\n");
    store.appendRaw(":bob PRIVMSG #c :\xEC\x95\x88\xEB\x85\x95\r\n");
    store.appendRaw(":kim PRIVMSG #c :" + cp949::fromUtf8("똠") + "\r\n");
    EXPECT_EQ(store.text(0), QStringLiteral("<bob> 안녕"));
    EXPECT_EQ(store.text(1), QStringLiteral("<kim> 안녕"));
    EXPECT_EQ(store.text(2), QStringLiteral(":bob PRIVMSG #c :안녕"));
    EXPECT_EQ(store.text(3), QStringLiteral(":kim PRIVMSG #c :똠"));
    // The bold nick's run still covers exactly the nick.
    const auto runs = store.runs(0);
    ASSERT_FALSE(runs.empty());
    EXPECT_TRUE(runs[0].bold);
    // The run length counts the five characters of "<bob>" in the shown text, with the \x02 codes
    // not counted.
    EXPECT_EQ(runs[0].length, 5);
}

}  // namespace
}  // namespace quib
