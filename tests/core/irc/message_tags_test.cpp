// Message tags: the escapes of tag values and the time of a server-time tag.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/irc/MessageTags.h"
#include "core/irc/ParsedLine.h"

namespace quib {
namespace {

TEST(MessageTags, ValuesAreUnescaped) {
    // A raw tag string, a key to look up, and the unescaped value expected, nullopt when the key
    // is absent.
    struct Case {
        const char* tags;
        const char* key;
        std::optional<std::string> value;
    };
    // A key without "=" gives "" rather than nullopt. The escapes "\:", "\s", "\\", "\r" and "\n"
    // become a semicolon, a space, a backslash, CR and LF; any other escaped letter stands for
    // itself, and of two equal keys the first wins.
    const Case cases[] = {
        {"a=1;b=2", "b", "2"},
        {"a=1;b=2", "c", std::nullopt},
        {"flag;a=1", "flag", ""},
        {"k=semi\\:colon\\sspace\\\\back", "k", "semi;colon space\\back"},
        {"k=cr\\rlf\\n", "k", "cr\rlf\n"},
        {"k=trailing\\", "k", "trailing"},  // a lone backslash at the end is dropped
        {"k=unknown\\bescape", "k", "unknownbescape"},
        {"+draft/reply=abc;k=v", "+draft/reply", "abc"},
        {"time=x;time=y", "time", "x"},
        {"ka=1;k=2", "k", "2"},  // a key is matched whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags);
        EXPECT_EQ(tags::value(c.tags, c.key), c.value);
    }
}

TEST(MessageTags, ServerTimeIsUtcToTheMillisecond) {
    struct Case {
        const char* text;
        std::optional<int64_t> ms;
    };
    // Each result is milliseconds since the Unix epoch. The fraction is optional and read as a
    // decimal, so ".5" adds 500 and not 5, while no fraction adds nothing; an impossible day, a
    // missing "T" or "Z", a fraction with letters or empty text give nullopt.
    const Case cases[] = {
        {"1970-01-01T00:00:00.000Z", 0},
        {"2026-12-13T09:00:00.000Z", 1797152400000},
        {"2026-12-13T09:00:00.5Z", 1797152400500},
        {"2026-12-13T09:00:00Z", 1797152400000},
        {"2024-02-29T23:59:59.999Z", 1709251199999},
        {"2023-02-29T00:00:00.000Z", std::nullopt},  // no such day
        {"2026-13-01T00:00:00.000Z", std::nullopt},
        {"2026-12-13 09:00:00.000Z", std::nullopt},
        {"2026-12-13T09:00:00.000", std::nullopt},  // not UTC
        {"2026-12-13T09:00:00.abcZ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tags::parseServerTime(c.text), c.ms);
    }
}

TEST(MessageTags, TheParserKeepsTagsAwayFromTheMessage) {
    char work[FieldCapacity::WorkCopy];
    ParsedLine line;
    // The tag block is cut off before the prefix, so Nick and the parameters come out as if it
    // were absent, while line.Tags keeps the raw escaped text for the tags helpers.
    ASSERT_TRUE(parseLine("@time=2026-12-13T09:00:00.000Z;msgid=a\\sb :nick!u@h PRIVMSG #c :hi\r\n",
                          work, line));
    EXPECT_EQ(line.Nick, "nick");
    EXPECT_EQ(line.param(1), "hi");
    // serverTime finds the time tag in the raw tags and parses it in one step.
    EXPECT_EQ(tags::serverTime(line.Tags), 1797152400000);
    EXPECT_EQ(tags::value(line.Tags, "msgid"), "a b");
}

}  // namespace
}  // namespace quib
