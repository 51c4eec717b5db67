#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/channel/LineStore.h"
#include "core/channel/PaneSearch.h"
#include "core/channel/TextFinder.h"
#include "core/platform/Cp949.h"
#include "support/TestApp.h"
#include "support/TextCodes.h"

namespace quib {
namespace {

std::string cp(const std::string& utf8) {
    return cp949::fromUtf8(test::ircCodes(utf8));
}

// The rule on bytes (a whole pane) and on shown text (the lines in view) must agree, or the
// count says "3/17" while other places are marked.
TEST(PaneSearch, FinderMatchesBytesAndShownTextAlike) {
    struct Case {
        const char* needle;  // UTF-8
        std::string shown;   // the line's shown bytes
        bool utf8;           // shown as UTF-8
        int count;
    };
    const std::vector<Case> cases = {
        {"abc", "xABCx abc aBc", false, 3},
        {"ABC", "abc", false, 1},
        {"aa", "aaaaa", false, 2},    // no overlaps
        {"c", cp("똠 c"), false, 1},  // 똠 is 8C 63: its "c" is not one
        {"C", cp("똠똠"), false, 0},
        {"c", "\xB0", false, 0},  // a lone lead byte at the end
        {"검색", cp("검색어 검색 검"), false, 2},
        {"안녕", cp("안녕 안녕하세요 안녕"), false, 3},
        {"안녕", "UTF-8 \xEC\x95\x88\xEB\x85\x95 \xEC\x95\x88\xEB\x85\x95", true, 2},
        {"Éa",
         "\xC3\x89"
         "A \xC3\xA9"
         "a",
         true, 1},               // only ASCII folds: é is not É
        {"😀", "x?x", false, 0},  // no CP949 form: no match on "?"
        {"😀", "x\xF0\x9F\x98\x80x", true, 1},
        {"", "anything", false, 0},
        {"longer than the line", "short", false, 0},
    };
    for (const Case& c : cases) {
        const TextFinder finder(QString::fromUtf8(c.needle));
        EXPECT_EQ(finder.countInBytes(c.shown, c.utf8), c.count) << c.needle << " in " << c.shown;
        const QString text = c.utf8 ? QString::fromUtf8(c.shown.data(), qsizetype(c.shown.size()))
                                    : cp949::toUnicode(c.shown);
        EXPECT_EQ(int(finder.matchesIn(text).size()), c.count) << c.needle << " in " << c.shown;
    }
    const std::vector<TextFinder::Span> spans =
        TextFinder(u"NEEDLE"_qs).matchesIn(u"a needle, b Needle"_qs);
    EXPECT_EQ(spans, (std::vector<TextFinder::Span>{{2, 6}, {12, 6}}));
}

class PaneSearchLines : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    LineStore store;
};

// 100,000 lines of talk in both encodings, colour codes and all; every 97th line says "Needle"
// (or "nEEDLE" in a coloured line), every 1,000th line holds "검색" twice.
TEST_F(PaneSearchLines, WholePaneCountOrderAndWrap) {
    constexpr int kLines = 100000;
    std::vector<int64_t> needleLines;
    int searchLines = 0;
    for (int i = 0; i < kLines; ++i) {
        std::string line = "\x02<nick" + std::to_string(i % 31) + ">\x02 ";
        if (i % 97 == 0) {
            line += i % 2 ? "a Needle here"
                          : "\x03"
                            "4,1nEE\x02"
                            "DLE\x0F red";
            needleLines.push_back(i);
        } else if (i % 1000 == 1) {
            line += i % 2000 == 1 ? cp("검색 말고 검색 ") : std::string("검색 말고 검색 안");
            ++searchLines;
        } else {
            line += i % 2 ? cp("안녕하세요 똠 뷁 needl") : std::string("plain words in a channel");
        }
        store.appendDisplayLine(line + "\r\n");
    }

    PaneSearch search(store);
    search.setText(u"needle"_qs);
    ASSERT_EQ(search.count(), int(needleLines.size()));
    // Without a line in view the newest match is current.
    EXPECT_EQ(search.currentIndex(), search.count() - 1);
    search.next();  // past the newest: wraps to the oldest
    EXPECT_EQ(search.currentIndex(), 0);
    std::vector<int64_t> visited;
    for (int i = 0; i < search.count(); ++i) {
        visited.push_back(search.current()->line);
        search.next();
    }
    EXPECT_EQ(visited, needleLines);
    EXPECT_EQ(search.currentIndex(), 0);
    search.previous();  // before the oldest: wraps to the newest
    EXPECT_EQ(search.current()->line, needleLines.back());

    // Near a line: the last match at or before it.
    search.setText(u"NEEDLE"_qs, 500);
    EXPECT_EQ(search.current()->line, 485);
    search.setText(u"검색"_qs, 0);
    // Both the CP949 and the UTF-8 lines count, twice each.
    EXPECT_EQ(search.count(), 2 * searchLines);
    EXPECT_EQ(search.current(), (PaneSearch::Place{1, 0}));
    search.next();
    EXPECT_EQ(search.current(), (PaneSearch::Place{1, 1}));

    search.setText(u"nothing like it"_qs);
    EXPECT_EQ(search.count(), 0);
    EXPECT_EQ(search.currentIndex(), -1);
    EXPECT_FALSE(search.current());
    search.next();
    EXPECT_FALSE(search.current());
}

TEST_F(PaneSearchLines, LinesArrivingAndLeavingKeepTheCurrentMatch) {
    for (int i = 0; i < 10; ++i) store.appendDisplayLine(i % 3 ? "x\r\n" : "find me\r\n");
    PaneSearch search(store);
    search.setText(u"FIND"_qs, 4);
    EXPECT_EQ(search.count(), 4);
    EXPECT_EQ(search.current(), (PaneSearch::Place{3, 0}));

    store.appendDisplayLine("find, find\r\n");
    search.update();
    EXPECT_EQ(search.count(), 6);
    EXPECT_EQ(search.current(), (PaneSearch::Place{3, 0}));  // stays where the user is

    store.clear();
    search.update();
    EXPECT_EQ(search.count(), 0);
    EXPECT_FALSE(search.current());

    // Line ids run on after a clear: new matches are line 0 of the store, not old ones.
    store.appendDisplayLine("nothing\r\n");
    store.appendDisplayLine("find\r\n");
    search.update();
    EXPECT_EQ(search.count(), 1);
    EXPECT_EQ(search.current(), (PaneSearch::Place{1, 0}));
    EXPECT_EQ(store.firstLineId(), 11);
}

}  // namespace
}  // namespace quib
