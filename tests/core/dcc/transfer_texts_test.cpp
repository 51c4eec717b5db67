// The figures of the transfer window as text, and the names files are stored and offered under.
#include <gtest/gtest.h>

#include <string>

#include "core/dcc/DccFileName.h"
#include "core/dcc/TransferTexts.h"
#include "core/platform/Cp949.h"
#include "support/TestApp.h"
#include "support/TextCodes.h"

using namespace quib;

namespace {

using quib::test::k;

TEST(TransferTexts, SizeTextPicksUnitByTheCountItself) {
    quib::test::ensureApplication();
    const struct {
        uint64_t bytes;
        std::string text;
    } cases[] = {
        {0, "0Bytes "},
        {1023, "1023Bytes "},
        {1024, "1024Bytes (1K)"},
        {1536, "1536Bytes (1K)"},
        {1048575, "1048575Bytes (1023K)"},
        {1048576, "1048576Bytes (1M)"},
        {3145728, "3145728Bytes (3M)"},
        {5368709120ull, "5368709120Bytes (5120M)"},  // above 4 GiB stays exact
    };
    for (const auto& c : cases) EXPECT_EQ(transferSizeText(c.bytes), c.text) << c.bytes;
}

TEST(TransferTexts, PercentTruncatesAndStaysInRange) {
    const struct {
        uint64_t count, total;
        int percent;
    } cases[] = {
        {0, 1000, 0},
        {999, 1000, 99},
        {1000, 1000, 100},
        {0, 0, 100},
        {5, 3, 100},                   // an empty file is complete; never above 100
        {3ull << 30, 4ull << 30, 75},  // 3 of 4 GiB: no 32-bit overflow
        {6ull << 30, 8ull << 30, 75},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transferPercent(c.count, c.total), c.percent) << c.count << "/" << c.total;
}

TEST(TransferTexts, RateOfOneTwoSecondInterval) {
    quib::test::ensureApplication();
    const struct {
        uint64_t moved;
        std::string text;
    } cases[] = {
        {0, ""},  // a stalled interval empties the label
        {1, "0" + k("Byte/초")},
        {1500, "750" + k("Byte/초")},
        {2047, "1023" + k("Byte/초")},
        {2048, "1" + k("KByte/초")},
        {4096, "2" + k("KByte/초")},
        {2000000000, "976562" + k("KByte/초")},
    };
    for (const auto& c : cases) EXPECT_EQ(transferRateText(c.moved), c.text) << c.moved;
}

TEST(TransferTexts, TimeLeft) {
    quib::test::ensureApplication();
    const struct {
        uint64_t total, position, rate;
        std::string text;
    } cases[] = {
        {45, 0, 1, "45" + k("초 남음")},
        {60, 0, 1, "1" + k("분") + "0" + k("초 남음")},
        {125, 0, 1, "2" + k("분") + "5" + k("초 남음")},
        {3599, 0, 1, "59" + k("분") + "59" + k("초 남음")},
        {3610, 0, 1, "1" + k("시간") + "0" + k("분") + "10" + k("초 남음")},
        {5183999, 0, 1, "1439" + k("시간") + "59" + k("분") + "59" + k("초 남음")},
        {5184000, 0, 1, k("3000년")},
        // the two divisions truncate separately: 10/3 - 2/3 = 3 - 0
        {10, 2, 3, "3" + k("초 남음")},
        {1000, 1000, 100, "0" + k("초 남음")},
        // a peer past its announced size: the negative time is the far future
        {1000, 1001, 1, k("3000년")},
        {1000, 500, 0, ""},  // no rate, no estimate
        {6ull << 30, 1ull << 30, 1024 * 1024,
         "1" + k("시간") + "25" + k("분") + "20" + k("초 남음")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(remainingTimeText(c.total, c.position, c.rate), c.text)
            << c.total << " " << c.position << " " << c.rate;
}

TEST(DccFileNames, ReceivedNameNeverLeavesTheDownloadFolder) {
    quib::test::ensureApplication();
    const struct {
        std::string offered, stored;
    } cases[] = {
        {"report.txt", "report.txt"},
        {"my file.txt", "my file.txt"},
        {"../x", "x"},
        {"..\\x", "x"},
        {"/etc/x", "x"},
        {"a/b", "b"},
        {"C:\\x", "x"},
        {"dir/", "_"},
        {"..", "_"},
        {".", "_"},
        {"...", "_"},
        {"", "_"},
        {"a\x01"
         "b\nc\x7f",
         "a_b_c_"},
        {".hidden", ".hidden"},
        // "../" in its other forms.
        {"../../", "_"},
        {"./../x", "x"},
        {"x/..", "_"},
        {"x/../../y", "y"},
        {"..\\..\\", "_"},
        {"....//x", "x"},
        {"../", "_"},
        {"..%2f..%2fx", "..%2f..%2fx"},  // nothing decodes it: one harmless name
        {" ../x", "x"},
        {"..\x01", ".._"},
        {k("한글 파일.zip"), k("한글 파일.zip")},  // trail bytes are never separators
    };
    for (const auto& c : cases) EXPECT_EQ(confinedFileName(c.offered), c.stored) << c.offered;
}

TEST(DccFileNames, OverlongNameIsCutOnACharacterKeepingItsExtension) {
    quib::test::ensureApplication();
    // 200 Hangul syllables: 400 CP949 bytes, 600 bytes as a Linux file name.
    std::string stem;
    for (int i = 0; i < 200; ++i) stem += k("가");
    const std::string stored = confinedFileName(stem + ".tar.gz");
    EXPECT_LE(cp949::toUnicode(stored).toUtf8().size(), qsizetype(kMaxStoredNameBytes));
    EXPECT_TRUE(stored.ends_with(".gz")) << stored;
    // Whole characters only: the name is the syllable repeated, then the extension.
    const QString text = cp949::toUnicode(stored);
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(text.startsWith(QStringLiteral("가가")));

    const std::string plain(600, 'a');
    EXPECT_EQ(confinedFileName(plain), std::string(kMaxStoredNameBytes, 'a'));

    // The same name from a UTF-8 network: 600 bytes as they are.  It is cut between UTF-8
    // characters and stays UTF-8, instead of being measured and cut as CP949.
    std::string utf8Stem;
    for (int i = 0; i < 200; ++i) utf8Stem += "가";
    const std::string utf8Stored = confinedFileName(utf8Stem + ".tar.gz");
    EXPECT_LE(utf8Stored.size(), kMaxStoredNameBytes);
    EXPECT_GT(utf8Stored.size(), kMaxStoredNameBytes - 3);
    EXPECT_TRUE(utf8Stored.ends_with("가가.gz")) << utf8Stored;
    EXPECT_EQ(receivedNameText(utf8Stored), QString::fromUtf8(utf8Stored));
}

TEST(DccFileNames, AReceivedNameReadsAsUtf8OnlyWhenItIsUtf8) {
    quib::test::ensureApplication();
    EXPECT_EQ(receivedNameText("받을파일.bin"), QStringLiteral("받을파일.bin"));
    EXPECT_EQ(receivedNameText(k("받을파일.bin")), QStringLiteral("받을파일.bin"));
    EXPECT_EQ(receivedNameText("plain.bin"), QStringLiteral("plain.bin"));
    // The folder keeps its own code page whatever the name's.
    EXPECT_EQ(receivedFilePath(k("/내려받기"), "받을파일.bin"),
              QStringLiteral("/내려받기/받을파일.bin"));
    EXPECT_EQ(receivedFilePath(k("/내려받기/"), k("한글.zip")),
              QStringLiteral("/내려받기/한글.zip"));
}

TEST(DccFileNames, OfferedNameHasNoSpacesOrPath) {
    const struct {
        std::string path, offered;
    } cases[] = {
        {"/home/u/my file.txt", "my_file.txt"},
        {"plain.bin", "plain.bin"},
        {"/tmp/a\x01 b", "a__b"},
    };
    for (const auto& c : cases) EXPECT_EQ(offeredShortName(c.path), c.offered) << c.path;
}

}  // namespace
