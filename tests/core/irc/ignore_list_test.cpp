// The one ignore list: nicks and nick!user@host masks with "*" and "?", compared by the
// server's case mapping; kept in settings.ini; a minute's entries in memory.
#include <gtest/gtest.h>

#include "core/irc/IgnoreList.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "support/TestApp.h"

namespace quib::test {
namespace {

// Each case builds a fresh list in its own temporary install, so no mask carries over from one
// case to the next; the case mapping given to setNameRules decides which bytes fold together
// before the "*" and "?" match.
TEST(IgnoreList, MasksMatchByTheServersCaseMapping) {
    // A CP949 nick of double-byte characters, used to check that "?" takes a whole two-byte
    // character and "*" spans several.
    const std::string kim = cp949::fromUtf8("김철수");  // C0 E8 C3 B6 BC F6
    // The cases with this nick expect its trail byte to be neither matched as "c" by "*c" nor
    // folded to "C" by the case mapping.
    const std::string ttom = cp949::fromUtf8("똠");     // 8C 63: its second byte is "c"
    // A mask as typed to add(), the sender's nick and user@host (empty when the address is
    // unknown), the mapping in force and what isIgnored must answer.
    struct Case {
        std::string mask;
        std::string nick;
        std::string userHost;
        CaseMapping mapping;
        bool ignored;
    };
    // Worked through "b?b" against "bb": "?" needs exactly one character, so three mask places
    // cannot match two bytes and the answer is false. With an unknown address "bob!*@*" still
    // matches, but a literal "~u@host" cannot.
    const Case cases[] = {
        {"bob", "bob", "u@h", CaseMapping::Rfc1459, true},
        {"bob", "BoB", "u@h", CaseMapping::Ascii, true},
        {"bob", "bobby", "u@h", CaseMapping::Rfc1459, false},
        {"bob*", "bobby", "u@h", CaseMapping::Rfc1459, true},
        {"b?b", "bab", "", CaseMapping::Rfc1459, true},
        {"b?b", "bb", "", CaseMapping::Rfc1459, false},
        // rfc1459 folds [ ] \ ~ to { } | ^; strict-rfc1459 leaves ~ alone; ascii only letters.
        {"nick[a]", "NICK{A}", "", CaseMapping::Rfc1459, true},
        {"nick[a]", "nick{a}", "", CaseMapping::Ascii, false},
        {"a~b", "a^b", "", CaseMapping::Rfc1459, true},
        {"a~b", "a^b", "", CaseMapping::StrictRfc1459, false},
        {"a\\b", "A|B", "", CaseMapping::StrictRfc1459, true},
        // Masks over the whole address.
        {"*!*@*.spam.example", "eve", "e@mail.SPAM.example", CaseMapping::Rfc1459, true},
        {"*!*@*.spam.example", "eve", "e@spam.example.org", CaseMapping::Rfc1459, false},
        {"bob!*@*", "BOB", "", CaseMapping::Rfc1459, true},     // address unknown: any address
        {"*!~u@host", "bob", "", CaseMapping::Rfc1459, false},  // address unknown: no match
        {"*!~u@host", "bob", "~U@HOST", CaseMapping::Rfc1459, true},
        {"*!?u@host", "bob", "~u@host", CaseMapping::Rfc1459, true},
        {"*!*@127.0.0.*", "x", "y@127.0.0.9", CaseMapping::Rfc1459, true},
        // Korean nicks: "?" is one character; a second byte is never a letter of its own.
        {kim, kim, "", CaseMapping::Rfc1459, true},
        {cp949::fromUtf8("김?수"), kim, "", CaseMapping::Rfc1459, true},
        {cp949::fromUtf8("김*"), kim, "", CaseMapping::Rfc1459, true},
        {cp949::fromUtf8("김?"), kim, "", CaseMapping::Rfc1459, false},
        {"*c", ttom, "", CaseMapping::Rfc1459, false},
        {ttom,
         "\x8C"
         "C",
         "", CaseMapping::Rfc1459, false},
        {"*", "anyone", "a@b", CaseMapping::Rfc1459, true},
    };
    for (const Case& c : cases) {
        TempInstall install;
        IgnoreList list(install.paths());
        list.setNameRules(NameRules{c.mapping, false});
        // The test stops here if a mask is refused, since an empty list would make every expected
        // false answer pass by accident.
        ASSERT_TRUE(list.add(c.mask)) << c.mask;
        // The message prints the case as mask / nick!userHost so a failure can be found in the
        // table.
        EXPECT_EQ(list.isIgnored(c.nick, c.userHost), c.ignored)
            << c.mask << " / " << c.nick << "!" << c.userHost;
    }
}

TEST(IgnoreList, MasksAreKeptInTheirFullFormAndOnceEach) {
    const struct {
        const char* typed;
        const char* kept;  // "" refused
    } cases[] = {
        {"bob", "bob"},    {"u@h", "*!u@h"}, {"bob!u", "bob!u@*"}, {"a!b@c", "a!b@c"}, {"", ""},
        {"two words", ""}, {"!u@h", ""},     {"bob!", ""},         {"bob!u@", ""},     {"@h", ""},
    };
    // normalized fills missing parts with "*": "u@h" becomes "*!u@h" and "bob!u" becomes
    // "bob!u@*". Empty text, a space, an empty nick before "!", or an empty user or host comes
    // back "", meaning refused.
    for (const auto& c : cases) EXPECT_EQ(IgnoreList::normalized(c.typed), c.kept) << c.typed;

    TempInstall install;
    IgnoreList list(install.paths());
    // Masks are compared by case mapping, so "bob" after "Bob" is a duplicate and returns false;
    // the spelling first added is the one kept.
    EXPECT_TRUE(list.add("Bob"));
    EXPECT_FALSE(list.add("bob"));
    EXPECT_TRUE(list.add("u@h"));
    // Duplicates are found after normalizing: "*!U@H" is the stored "*!u@h".
    EXPECT_FALSE(list.add("*!U@H"));
    EXPECT_FALSE(list.remove("nobody"));
    // A second list on the same paths reads the masks back, showing that add saved them in the
    // order they came.
    EXPECT_EQ(IgnoreList(install.paths()).masks(), (std::vector<std::string>{"Bob", "*!u@h"}));
    // remove takes the short form and finds the stored "*!u@h".
    EXPECT_TRUE(list.remove("u@h"));
    EXPECT_EQ(IgnoreList(install.paths()).masks(), (std::vector<std::string>{"Bob"}));
}

TEST(IgnoreList, TheDccPromptsListBecomesPartOfTheOneList) {
    TempInstall install;
    // "kim" sits in both the plain and the DCC list, yet the merged list holds it once.
    install.writeFile("settings.ini", "[MyInfo]\r\nIgnore=kim\r\nDccIgnore=pest spammer kim\r\n");
    IgnoreList list(install.paths());
    // The plain list's entries come first, then the DCC list's new ones in their order.
    EXPECT_EQ(list.masks(), (std::vector<std::string>{"kim", "pest", "spammer"}));
    // Entries from the DCC list come marked ignored forever, found here by a differently cased
    // nick.
    EXPECT_TRUE(list.ignoredForever("PEST"));
    // After the merge the DCC key reads back as "", not the "?" default.
    EXPECT_EQ(IniFile(install.path("settings.ini")).readString("MyInfo", "DccIgnore", "?"), "");
    list.setIgnoredForever("pest", false);
    // Clearing the flag is saved at once: a new list from the same files no longer reports it.
    EXPECT_FALSE(IgnoreList(install.paths()).ignoredForever("pest"));
}

TEST(IgnoreList, AMinuteAndTheStatusNoteRunOnTheClock) {
    TempInstall install;
    int64_t now = 1000;
    // The clock callback returns milliseconds; capturing now by reference lets the test move time
    // forward without waiting.
    IgnoreList list(install.paths(), [&] { return now; });
    // A minute's ignore lives in memory and does not set the forever flag.
    list.ignoreForAMinute("Nick");
    EXPECT_TRUE(list.isIgnored("nick"));
    EXPECT_FALSE(list.ignoredForever("nick"));  // the prompt's box stays unticked
    // noteDue answers true once for the new entry, then false until the list changes again.
    EXPECT_TRUE(list.noteDue());
    EXPECT_FALSE(list.noteDue());
    // At 1000 + 59999 the entry still holds; the next millisecond, a full 60000 after it began,
    // ends it.
    now += 59999;
    EXPECT_TRUE(list.isIgnored("NICK"));
    EXPECT_FALSE(list.noteDue());
    now += 1;
    // Once the minute is over the entry is gone, the list is empty, and noteDue turns true again
    // to report the change.
    EXPECT_FALSE(list.isIgnored("nick"));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.noteDue());
}

}  // namespace
}  // namespace quib::test
