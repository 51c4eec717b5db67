/*
 * These tests cover LineStore, which turns byte lines into decoded text addressed by line number.
 * appendRaw keeps every byte as visible text and produces no style runs. appendDisplayLine reads
 * attribute codes into TextRuns that tile the shown text and can mark a line as highlighted. A
 * line limit drops the oldest lines while numbers keep counting from where they were, and clear
 * starts the numbering again at zero. The linesAppended signal fires once per turn of the event
 * loop, however many lines arrived in that turn.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <random>
#include <string>
#include <vector>

#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"
#include "support/TestApp.h"
#include "support/TextCodes.h"

namespace quib {
namespace {

// Opaque ARGB values: per the display test, colour code 4 gives kRed and code 1 gives kBlack.
constexpr Rgb kRed = 0xFFFF0000;
constexpr Rgb kBlack = 0xFF000000;

// CP949 bytes of a UTF-8 literal, attribute bytes written as ^B, ^C, ...
std::string cp(const std::string& text) {
    // ircCodes turns the ^B-style notation into the real attribute bytes, and the result is then
    // encoded to CP949.
    return cp949::fromUtf8(test::ircCodes(text));
}

// Raw lines turn control bytes into Unicode control pictures (\x01 shows as ␁, a tab as ␉, a lone
// CR as ␍, DEL as ␡). Only the trailing CR LF or LF is dropped, and a line with no end is kept as
// it is. A lead byte with nothing after it becomes U+FFFD, and an empty line reads as a null
// QString.
TEST(TextviewLineStore, RawLinesKeepEveryByteAsText) {
    struct RawCase {
        std::string bytes;
        QString shown;
    };
    const std::vector<RawCase> cases = {
        {":n!u@h PRIVMSG #c :100% %s %n\r\n", u":n!u@h PRIVMSG #c :100% %s %n"_qs},
        {cp(":n!u@h PRIVMSG me :^AVERSION^A\r\n"), u":n!u@h PRIVMSG me :␁VERSION␁"_qs},
        {cp("^Bbold^C4,1red^O\r\n"), u"␂bold␃4,1red␏"_qs},
        {"tab\there\rcr\x7F\n", u"tab␉here␍cr␡"_qs},
        {cp("접속실패.. 주소를 찾을수 없습니다.\n"), u"접속실패.. 주소를 찾을수 없습니다."_qs},
        {cp("똠^A뷁\r\n"), u"똠␁뷁"_qs},
        {"no line end", u"no line end"_qs},
        {"cut lead byte\xB0\r\n", u"cut lead byte\uFFFD"_qs},
        {"\r\n", QString()},
    };
    LineStore store;
    for (const RawCase& c : cases) store.appendRaw(c.bytes);
    ASSERT_EQ(store.lineCount(), int64_t(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(store.text(int64_t(i)), cases[i].shown) << i;
        // A raw line never has style runs, even when it contains attribute bytes.
        EXPECT_TRUE(store.runs(int64_t(i)).empty()) << i;
    }
}

TEST(TextviewLineStore, DisplayRunsAreMappedToCharacters) {
    LineStore store;
    // ^B switches bold on around the nick and off after it. ^C4,1 sets red on black until the end
    // of the line, which gives three runs.
    store.appendDisplayLine(cp("^B<닉네임>^B 안녕 ^C4,1빨강 red\r\n"));
    store.appendDisplayLine("plain ascii\r\n");
    // A double-byte character cut by an attribute byte must not join across it.
    store.appendDisplayLine("\xB0\x02\xA1");

    const QString text = store.text(0);
    EXPECT_EQ(text, u"<닉네임> 안녕 빨강 red"_qs);
    std::vector<TextRun> runs = store.runs(0);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(text.mid(runs[0].start, runs[0].length), u"<닉네임>"_qs);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(text.mid(runs[1].start, runs[1].length), u" 안녕 "_qs);
    EXPECT_FALSE(runs[1].bold);
    EXPECT_EQ(text.mid(runs[2].start, runs[2].length), u"빨강 red"_qs);
    EXPECT_EQ(runs[2].foreground, kRed);
    EXPECT_EQ(runs[2].background, kBlack);

    EXPECT_EQ(store.text(1), u"plain ascii"_qs);
    // A line in the default style gives no runs at all, not one run covering the whole line.
    EXPECT_TRUE(store.runs(1).empty()) << "default style needs no runs";

    const QString cut = store.text(2);
    EXPECT_EQ(cut, u"\uFFFD\uFFFD"_qs);
    runs = store.runs(2);
    ASSERT_EQ(runs.size(), 2u);
    // The last run must end exactly at the end of the text, so the bold run covers the trailing
    // replacement character.
    EXPECT_EQ(runs[1].start + runs[1].length, cut.size());
    EXPECT_TRUE(runs[1].bold);
}

// Whatever bytes a peer sends, the runs cover the decoded text exactly, in order.
TEST(TextviewLineStore, ArbitraryBytesGiveConsistentRuns) {
    // The alphabet mixes attribute codes, digits and commas for colour arguments, line ends, CP949
    // lead and trail bytes (8C 63 is one valid pair), and bytes that cannot start a character.
    const std::string alphabet =
        std::string("\x02\x03\x0F\x16\x1F\x01\r\n,0123456789ab") + "\xB0\xA1\x8C\x63\xFE\xFF\x80";
    // A fixed seed keeps the 3000 random lines the same on every run.
    std::mt19937 random(7);
    LineStore store;
    for (int line = 0; line < 3000; ++line) {
        std::string bytes(random() % 60, ' ');
        for (char& c : bytes) c = alphabet[random() % alphabet.size()];
        store.appendDisplayLine(bytes);
        const QString text = store.text(line);
        int covered = 0;
        for (const TextRun& run : store.runs(line)) {
            ASSERT_EQ(run.start, covered) << line;
            ASSERT_GT(run.length, 0) << line;
            covered += run.length;
        }
        // No runs at all is allowed, since a default-style line has none. Otherwise the runs must
        // tile the text from 0 up to its full length.
        if (covered > 0) {
            ASSERT_EQ(covered, text.size()) << line;
        }
    }
}

// Under a line limit the store keeps the newest lines, each read back by the number it was
// given, and holds little more memory than those lines need, however many went through it.
TEST(TextviewLineStore, ALineLimitKeepsTheNewestLinesByTheirNumbers) {
    test::ensureApplication();
    struct Case {
        int64_t limit;
        int64_t total;
        size_t lineBytes;
    };
    const Case cases[] = {
        {1000, 999, 20},   {1000, 1000, 20}, {1000, 1001, 20},
        {1000, 400000, 20},  // hundreds of chunks through
        {33, 10000, 3000},   // lines that fill a small chunk; a limit off the index's stride
        {1, 5000, 100},
        // A status log's limit: chunks of a hundred kilobytes and more.
        {20000, 100000, 60},
    };
    // Line i is "n<i> " padded with one letter up to the requested size. For example, i=5 with 20
    // bytes gives "n5 " followed by 17 'f's.
    auto lineText = [](int64_t i, size_t bytes) {
        std::string text = "n" + std::to_string(i) + " ";
        text.resize(std::max(text.size(), bytes), char('a' + i % 26));
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " of " + std::to_string(c.total));
        LineStore store;
        store.setLineLimit(c.limit);
        for (int64_t i = 0; i < c.total; ++i) {
            // Odd lines go in raw and even lines as display lines. Only display lines with i%3==0
            // are flagged, so only lines with i%6==0 read back as highlighted.
            if (i % 2)
                store.appendRaw(lineText(i, c.lineBytes) + "\r\n");
            else
                store.appendDisplayLine(lineText(i, c.lineBytes) + "\r\n", i % 3 == 0);
        }
        // The first kept line is total minus limit, for example 400000-1000 = 399000. With 999
        // lines under a limit of 1000, it stays 0.
        const int64_t first = std::max<int64_t>(0, c.total - c.limit);
        // lineCount counts every line ever appended, including the ones the limit has dropped.
        ASSERT_EQ(store.lineCount(), c.total);
        ASSERT_EQ(store.firstLine(), first);
        // The 40 dropped lines just before the first kept one must read as empty and not
        // highlighted.
        for (int64_t i = std::max<int64_t>(0, first - 40); i < c.total; ++i) {
            const bool kept = i >= first;
            ASSERT_EQ(store.text(i).toStdString(), kept ? lineText(i, c.lineBytes) : "") << i;
            ASSERT_EQ(store.highlighted(i), kept && i % 2 == 0 && i % 3 == 0) << i;
        }
        // The chunk of lines that left waits for the chunk after it: at most a quarter more
        // than the lines kept, and never whole megabytes for a few lines.
        const int64_t keptBytes = (c.limit + 64) * int64_t(c.lineBytes + 3);
        EXPECT_LE(store.storageBytes(),
                  keptBytes * 5 / 4 + 3 * int64_t(std::max<size_t>(4096, c.lineBytes + 8)));
    }
}

TEST(TextviewLineStore, ALimitSetLaterTrimsAtOnceAndClearStartsTheNumbersAgain) {
    test::ensureApplication();
    LineStore store;
    for (int i = 0; i < 300000; ++i) store.appendRaw("line " + std::to_string(i) + "\r\n");
    const int64_t unbounded = store.storageBytes();
    store.setLineLimit(100);
    // Lowering the limit trims at once, without waiting for another append.
    EXPECT_EQ(store.firstLine(), 300000 - 100);
    EXPECT_EQ(store.text(299900), u"line 299900"_qs);
    EXPECT_EQ(store.text(299899), QString());
    // Trimming 300,000 lines to 100 must give back at least half the memory.
    EXPECT_LT(store.storageBytes(), unbounded / 2);
    // A higher limit brings nothing back.
    store.setLineLimit(0);
    store.appendRaw("after\r\n");
    EXPECT_EQ(store.firstLine(), 300000 - 100);
    store.clear();
    store.appendRaw("fresh\r\n");
    EXPECT_EQ(store.firstLine(), 0);
    EXPECT_EQ(store.text(0), u"fresh"_qs);
}

TEST(TextviewLineStore, ManyLinesAreAllKeptAndSignalledOncePerTurn) {
    test::ensureApplication();
    LineStore store;
    QSignalSpy appended(&store, &LineStore::linesAppended);
    const int total = 60000;
    const int hugeLine = 5002;  // larger than any chunk
    const std::string korean = cp("가나다라마바사 ");
    for (int i = 0; i < total; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 4) {
            case 0:
                store.appendRaw("raw " + n + "\r\n");
                break;
            case 1:
                // Bold attribute bytes wrap only the number. The text reads back as the number, a
                // space, then the Korean words.
                store.appendDisplayLine(cp("^B") + n + cp("^B ") + korean + "\r\n");
                break;
            case 2:
                // This case has no line end at all, so each append must still close the line it
                // was given.
                store.appendDisplayLine(i == hugeLine ? std::string(300 * 1024, 'h')
                                                      : cp("^C4,1#") + n);
                break;
            default:
                store.appendDisplayLine(korean + n + "\n");
                break;
        }
    }
    ASSERT_EQ(store.lineCount(), total);
    const QString koreanText = u"가나다라마바사 "_qs;
    for (int i = 0; i < total; ++i) {
        const QString n = QString::number(i);
        QString expected;
        switch (i % 4) {
            case 0:
                expected = "raw " + n;
                break;
            case 1:
                expected = n + " " + koreanText;
                break;
            case 2:
                expected = i == hugeLine ? QString(300 * 1024, u'h') : "#" + n;
                break;
            default:
                expected = koreanText + n;
                break;
        }
        ASSERT_EQ(store.text(i), expected) << i;
    }
    // All 60000 appends happened without the event loop turning, so exactly one linesAppended is
    // expected once the loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return appended.count() > 0; }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(appended.count(), 1);

    // An append in a later turn gives a second signal.
    store.appendRaw("later\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return appended.count() == 2; }, 2000));
    EXPECT_EQ(store.text(total), u"later"_qs);
}

}  // namespace
}  // namespace quib
