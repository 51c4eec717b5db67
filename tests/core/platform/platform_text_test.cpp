// The CP949 codec and the address helpers.
#include <gtest/gtest.h>

#include <string>

#include "core/platform/Cp949.h"
#include "core/platform/HostLookup.h"

using namespace quib;

namespace {

TEST(Cp949Test, UsesTheWindowsCodePage) {
    struct Case {
        const char16_t* text;
        std::string bytes;
    };
    // 똠 is the syllable that the IBM code page of the same number encodes differently.
    const Case cases[] = {
        {u"\uB620", "\x8C\x63"},                        // 똠
        {u"\uBDC1", "\x94\xEE"},                        // 뷁
        {u"\uAD74\uB9BC", "\xB1\xBC\xB8\xB2"},          // 굴림
        {u"#\uCC44\uB110 hi", "#\xC3\xA4\xB3\xCE hi"},  // #채널 hi
        {u"\u20AC", "\xA2\xE6"},                        // the euro sign
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(cp949::fromUnicode(text), c.bytes) << text.toStdString();
        EXPECT_EQ(cp949::toUnicode(c.bytes), text) << text.toStdString();
    }
    EXPECT_EQ(cp949::fromUtf8("똠뷁"), "\x8C\x63\x94\xEE");
}

TEST(Cp949Test, CharactersOutsideTheCodePageBecomeOneQuestionMark) {
    EXPECT_EQ(cp949::fromUnicode(u"a\u00E9b"), "a?b");            // é
    EXPECT_EQ(cp949::fromUnicode(u"\U0001F600!"), "?!");          // one emoji, one "?"
    EXPECT_EQ(cp949::fromUnicode(u"\u0E01\uB620"), "?\x8C\x63");  // Thai, then 똠
    EXPECT_EQ(cp949::fromUnicode(QString(QChar(0xD800)) + QLatin1Char('a')),
              "?a");  // a lone surrogate
}

TEST(Cp949Test, BrokenBytesDecodeWithoutLosingTheirNeighbours) {
    struct Case {
        std::string bytes;
        const char16_t* text;
    };
    const Case cases[] = {
        {"ab\x8C", u"ab\uFFFD"},                            // a lone lead byte at the end
        {std::string("x\x8C\x01y", 4), u"x\uFFFD\u0001y"},  // a lead byte without a partner
        {"\x8C\x63\x94", u"\uB620\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp949::toUnicode(c.bytes), QString::fromUtf16(c.text)) << c.bytes;
    // The code page's odd corners come back as the same bytes.
    const std::string odd("\x80\xFF\xC9\xA1", 4);
    EXPECT_EQ(cp949::fromUnicode(cp949::toUnicode(odd)), odd);
}

TEST(Cp949Test, CutsAndComparesWholeCharacters) {
    // Cutting never splits a double-byte character; a lone lead byte at the end is one byte.
    const std::string korean = "a\xB1\xBC\xB8\xB2";  // a굴림
    EXPECT_EQ(cp949::prefixLength(korean, 5), 5u);
    EXPECT_EQ(cp949::prefixLength(korean, 4), 3u);
    EXPECT_EQ(cp949::prefixLength(korean, 2), 1u);
    EXPECT_EQ(cp949::prefixLength("ab\xB1", 3), 3u);

    // Letters fold, the second byte of a syllable never does: 똠 (8C 63) is not 8C 43.
    EXPECT_TRUE(cp949::equalsIgnoringCase("#Quib", "#qUIB"));
    EXPECT_TRUE(cp949::equalsIgnoringCase("\x8C\x63x", "\x8C\x63X"));
    EXPECT_FALSE(cp949::equalsIgnoringCase("\x8C\x63", "\x8C\x43"));
    EXPECT_TRUE(cp949::startsWithIgnoringCase("#Muse-talk", "#muse"));
    EXPECT_FALSE(
        cp949::startsWithIgnoringCase("#\x8C\x43"
                                      "a",
                                      "#\x8C\x63"));
    EXPECT_FALSE(cp949::startsWithIgnoringCase("#mu", "#muse"));
}

TEST(HostLookupTest, DottedAddresses) {
    struct Case {
        const char* text;
        std::optional<uint32_t> address;
    };
    const Case cases[] = {
        {"127.0.0.1", 0x7F000001},
        {"255.255.255.255", 0xFFFFFFFF},
        {"0.0.0.0", 0},
        {"10.1.2.3", 0x0A010203},
        {"127.1", 0x7F000001},  // the short forms inet_addr has always taken
        {"", std::nullopt},
        {"256.1.1.1", std::nullopt},
        {"irc.example.net", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDottedAddress(c.text), c.address) << c.text;
    EXPECT_EQ(parseDottedAddress(std::string("1.2.3.4\0junk", 12)), std::nullopt);
    EXPECT_EQ(formatDottedAddress(0xC0A80001), "192.168.0.1");
    EXPECT_EQ(formatDottedAddress(0xFFFFFFFF), "255.255.255.255");
}

TEST(HostLookupTest, NamesResolveLocally) {
    EXPECT_FALSE(ownHostName().empty());
    EXPECT_EQ(resolveIPv4("127.0.0.1"), 0x7F000001u);
    auto local = resolveIPv4("localhost");
    ASSERT_TRUE(local);
    EXPECT_EQ(*local >> 24, 127u);
    EXPECT_EQ(resolveIPv4(""), std::nullopt);
}

}  // namespace
