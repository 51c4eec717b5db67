// Nick completion and the sent-line history of a command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/channel/InputHistory.h"
#include "core/channel/NickCompleter.h"
#include "core/platform/Cp949.h"

namespace quib {
namespace {

// start reports whether anything matches, and next then cycles through the matches. At the start
// of the line a completion ends in ": ", elsewhere in " ". The order ignores case (alan, ALBERT,
// Alice) and wraps back to the first. The own nick "me" is never offered, so "m" finds nothing; an
// empty word finds nothing either.
TEST(NickCompleter, MatchesWithoutRegardToCaseAndCyclesAlphabetically) {
    const std::string chulsoo = cp949::fromUtf8("철수");
    const std::string chulmin = cp949::fromUtf8("철민");
    const std::vector<std::string> nicks = {"bob",    "Alice", "alan",  "me",
                                            "ALBERT", chulsoo, chulmin, "carol"};
    struct Case {
        std::string word;
        bool atStart;
        std::vector<std::string> cycle;  // completions of successive Tabs
    };
    const Case cases[] = {
        {"al", true, {"alan: ", "ALBERT: ", "Alice: ", "alan: "}},
        {"AL", false, {"alan ", "ALBERT ", "Alice ", "alan "}},
        {"b", false, {"bob ", "bob "}},
        {cp949::fromUtf8("철"), true, {chulmin + ": ", chulsoo + ": "}},
        {"m", false, {}},  // only our own nick
        {"x", false, {}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // A fresh completer for each case, so no cycle carries over.
        NickCompleter completer;
        ASSERT_EQ(completer.start(c.word, c.atStart, nicks, "me"), !c.cycle.empty());
        for (const std::string& expected : c.cycle) EXPECT_EQ(completer.next(), expected);
    }
}

TEST(InputHistory, WalksBackAndForthAndKeepsTheLast100) {
    InputHistory history;
    // With an empty history there is nothing older.
    EXPECT_EQ(history.older("typing"), std::nullopt);
    history.add("one");
    history.add("two");
    history.add("two");  // not twice in a row
    // Empty lines are not kept, so walking back goes three, two, one.
    history.add("");
    history.add("three");
    // The first step back remembers the current text, "draft", for the way forward.
    EXPECT_EQ(history.older("draft"), "three");
    EXPECT_EQ(history.older("three"), "two");
    EXPECT_EQ(history.older("two"), "one");
    // At the oldest line older gives nothing, and the position stays there, so newer returns
    // "two".
    EXPECT_EQ(history.older("one"), std::nullopt);
    EXPECT_EQ(history.newer(), "two");
    EXPECT_EQ(history.newer(), "three");
    EXPECT_EQ(history.newer(), "draft");  // what was typed before the walk
    EXPECT_EQ(history.newer(), std::nullopt);

    for (int i = 0; i < 150; ++i) history.add("line " + std::to_string(i));
    EXPECT_EQ(history.size(), InputHistory::kCapacity);
    std::optional<std::string> oldest;
    while (auto line = history.older("")) oldest = line;
    EXPECT_EQ(oldest, "line 50");
}

}  // namespace
}  // namespace quib
