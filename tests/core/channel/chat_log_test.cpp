// The chat log: what a line becomes in the file, which file it goes to, when it is written,
// and what a file that cannot be written does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/channel/ChatLog.h"
#include "core/channel/LineStore.h"
#include "support/TestApp.h"
#include "support/TextCodes.h"

using namespace quib;
using quib::test::ircCodes;

namespace {

// Both constants are milliseconds since the epoch on the same day, and 2000 ms past the second one
// falls on the next day; the per-day file test depends on that.
constexpr int64_t kDay1At090507 = 1765530307000;  // 2025-12-12 09:05:07 UTC (tests run in UTC)
constexpr int64_t kDay1At235959 = 1765583999000;  // 2025-12-12 23:59:59

using quib::test::k;

// Each test gets a fresh temporary directory, a clock it sets by assigning to now, and the list of
// notes the log has reported.
class ChatLogTest : public ::testing::Test {
protected:
    // Makes sure a Qt application exists before any ChatLog is built in a test body.
    void SetUp() override { quib::test::ensureApplication(); }

    // The failure callback appends to notes, and the clock callback returns whatever now holds
    // when the log asks, so a test moves time by assigning to now between appends. Logging starts
    // switched on; tests that need it off switch it off themselves.
    std::unique_ptr<ChatLog> makeLog(const QString& folder) {
        auto log = std::make_unique<ChatLog>(
            folder, [this](std::string_view line) { notes.emplace_back(line); },
            [this] { return now; });
        log->setEnabled(true);
        return log;
    }

    // The logs subfolder is not created here; the switched-off test checks that it never appears.
    QString logFolder() const { return dir.filePath("logs"); }
    // A missing file yields a marker instead of an empty string, so an expectation of "" passes
    // only when the file exists and is empty.
    std::string fileBytes(const QString& name) const {
        QFile file(QDir(logFolder()).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) return "<missing " + name.toStdString() + ">";
        const QByteArray all = file.readAll();
        return std::string(all.constData(), size_t(all.size()));
    }
    // Sorted by name, so expected lists are written in that order.
    QStringList files() const { return QDir(logFolder()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    int64_t now = kDay1At090507;
    std::vector<std::string> notes;
};

TEST_F(ChatLogTest, EachShownLineBecomesTimeStampAndTextWithoutAttributeCodes) {
    struct Case {
        const char* what;
        std::string displayLine;
        std::string logged;
    };
    // Worked example for "two digits a side": ^C04,123 uses 04 as the colour and 12 as the
    // background, leaving "3"; ^C5x uses 5 and leaves "x". A lone CR inside a line becomes a
    // space, and a trailing CR LF becomes a single LF.
    const Case cases[] = {
        {"coloured Korean",
         ircCodes("^C4,1<") + k("영희") + ircCodes(">^C ^B") + k("안녕") + ircCodes("^B ^U") +
             k("똠뷁") + ircCodes("^U ^Rrev^R ^Oend\r\n"),
         "[09:05:07] <" + k("영희") + "> " + k("안녕") + " " + k("똠뷁") + " rev end\n"},
        {"codes only", ircCodes("^B^C12,04^U^R^O\r\n"), "[09:05:07] \n"},
        {"lone colour byte at the end", ircCodes("bye^C\r\n"), "[09:05:07] bye\n"},
        {"a colour takes two digits a side", ircCodes("^C04,123 and ^C5x\r\n"),
         "[09:05:07] 3 and x\n"},
        {"colour 99 is a code too", ircCodes("^C99,99y\r\n"), "[09:05:07] y\n"},
        {"bytes the walk does not know stay", ircCodes("^Aping^A\ttab\r\n"),
         "[09:05:07] \x01ping\x01\ttab\n"},
        {"a line break inside stays one line", "one\rtwo\r\n", "[09:05:07] one two\n"},
        {"without CR LF", "plain", "[09:05:07] plain\n"},
        {"invalid CP949 kept as bytes", "\xFF\x81\x20!\r\n", "[09:05:07] \xFF\x81\x20!\n"},
    };
    auto log = makeLog(logFolder());
    LineStore store;
    // After attach, every line appended to the store goes to the #c file.
    log->attach(store, "#c");
    std::string expected;
    for (const Case& c : cases) {
        store.appendDisplayLine(c.displayLine);
        expected += c.logged;
    }
    // Without flush the lines could still sit in the buffer.
    log->flush();
    const std::string all = fileBytes("#c-2025-12-12.log");
    // Line by line first, so a failure names its case.
    size_t at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is checked at its running offset, so the first mismatch names its case.
        EXPECT_EQ(all.substr(at, c.logged.size()), c.logged);
        at += c.logged.size();
    }
    // The whole comparison also catches bytes after the last case.
    EXPECT_EQ(all, expected);
    EXPECT_TRUE(notes.empty());
}

TEST_F(ChatLogTest, OneFilePerWindowAndDayAppendedAcrossRuns) {
    {
        auto log = makeLog(logFolder());
        LineStore a, b;
        log->attach(a, "#a");
        log->attach(b, k("#한글"));
        // Each line is stamped, and its file chosen, by the clock at the moment it is appended.
        now = kDay1At235959;
        a.appendDisplayLine("late\r\n");
        b.appendDisplayLine("other window\r\n");
        now = kDay1At235959 + 2000;  // 00:00:01 the next day
        a.appendDisplayLine("early\r\n");
    }
    {
        // A second run appends to the same day's file.
        auto log = makeLog(logFolder());
        LineStore a;
        log->attach(a, "#a");
        a.appendDisplayLine("again\r\n");
    }
    // Three files: one per window and day. The name passed through k() appears as its UTF-8 form
    // in the file name.
    EXPECT_EQ(files(), (QStringList{"#a-2025-12-12.log", "#a-2025-12-13.log",
                                    QString::fromUtf8("#한글-2025-12-12.log")}));
    // There is no flush call; destroying the first log at the closing brace is what writes these
    // lines.
    EXPECT_EQ(fileBytes("#a-2025-12-12.log"), "[23:59:59] late\n");
    // The second run appends to the existing file and does not truncate it.
    EXPECT_EQ(fileBytes("#a-2025-12-13.log"), "[00:00:01] early\n[00:00:01] again\n");
    EXPECT_EQ(fileBytes(QString::fromUtf8("#한글-2025-12-12.log")), "[23:59:59] other window\n");
}

TEST_F(ChatLogTest, WindowNamesBecomeSafeFileNames) {
    struct Case {
        std::string window;
        const char* file;  // UTF-8
    };
    // Trace for the second case: the leading '.' becomes '_' and every '/' becomes '_', giving
    // "_._.._etc_passwd". With "..", only the first dot changes. The NUL and \x01 bytes each
    // become '_'.
    const Case cases[] = {
        {"#chan", "#chan-2025-01-02.log"},
        {"../../etc/passwd", "_._.._etc_passwd-2025-01-02.log"},
        {".hidden", "_hidden-2025-01-02.log"},
        {"..", "_.-2025-01-02.log"},
        {"", "_-2025-01-02.log"},
        {std::string("a\0b\x01"
                     "c",
                     5),
         "a_b_c-2025-01-02.log"},
        {k("#대화방"), "#대화방-2025-01-02.log"},
        {std::string(300, 'x'), nullptr},
    };
    // The 300-character name has no exact expectation; only the rules hold: no '/', no leading
    // '.', and at most 255 bytes once encoded.
    for (const Case& c : cases) {
        const QString name = ChatLog::fileName(c.window, 2025, 1, 2);
        if (c.file) EXPECT_EQ(name, QString::fromUtf8(c.file)) << c.window;
        EXPECT_FALSE(name.contains('/'));
        EXPECT_FALSE(name.startsWith('.'));
        EXPECT_LE(QFile::encodeName(name).size(), 255);
    }

    // Whatever the window is called, its file lands in the log folder itself.
    auto log = makeLog(logFolder());
    LineStore store;
    log->attach(store, "../../escape");
    store.appendDisplayLine("x\r\n");
    log->flush();
    EXPECT_EQ(files(), QStringList{"_._.._escape-2025-12-12.log"});
    // Nothing may reach the log folder's parent.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escape-2025-12-12.log")));
}

TEST_F(ChatLogTest, LinesWaitInTheBufferUntilTheTimerTheWindowOrTheLogCloses) {
    auto log = makeLog(logFolder());
    auto store = std::make_unique<LineStore>();
    log->attach(*store, "#c");
    store->appendDisplayLine("one\r\n");
    // Buffered: nothing in the file yet.
    EXPECT_EQ(fileBytes("#c-2025-12-12.log"), "");
    // Within the flush interval, without anything else happening.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return fileBytes("#c-2025-12-12.log") == "[09:05:07] one\n"; }, 3000));

    store->appendDisplayLine("two\r\n");
    // Destroying the store writes its pending line at once, with no wait.
    store.reset();  // the window closes
    EXPECT_EQ(fileBytes("#c-2025-12-12.log"), "[09:05:07] one\n[09:05:07] two\n");

    // The log goes first (the program ends) while a window still stands.
    LineStore survivor;
    log->attach(survivor, "#d");
    survivor.appendDisplayLine("three\r\n");
    // Destroying the log writes the survivor's line. Later appends on that store must neither
    // reach the destroyed log nor crash.
    log.reset();
    EXPECT_EQ(fileBytes("#d-2025-12-12.log"), "[09:05:07] three\n");
    survivor.appendDisplayLine("after the log\r\n");  // recorded nowhere, and no crash
    EXPECT_EQ(fileBytes("#d-2025-12-12.log"), "[09:05:07] three\n");
}

TEST_F(ChatLogTest, AFloodIsWrittenInBufferSizedPiecesNotHeldWhole) {
    auto log = makeLog(logFolder());
    LineStore store;
    log->attach(store, "#flood");
    // Each logged line is the 11-byte stamp "[09:05:07] ", 100 bytes of text and "\n": 112 bytes.
    // The text has no CR LF.
    const std::string line(100, 'z');
    for (int i = 0; i < 2000; ++i) store.appendDisplayLine(line);
    // 2000 lines of 112 bytes: all but the last partial buffer are out already.
    const size_t inFile = fileBytes("#flood-2025-12-12.log").size();
    // 2000 × 112 = 224000 bytes in all; at most one buffer's worth may still be held.
    EXPECT_GE(inFile, 2000 * 112 - ChatLog::kBufferBytes);
    log->flush();
    EXPECT_EQ(fileBytes("#flood-2025-12-12.log").size(), 2000u * 112);
}

TEST_F(ChatLogTest, SwitchedOffItWritesNothingAndClosesWhatItHad) {
    auto log = makeLog(logFolder());
    log->setEnabled(false);
    LineStore store;
    log->attach(store, "#c");
    store.appendDisplayLine("unlogged\r\n");
    log->flush();
    // While logging is off, not even the folder is created.
    EXPECT_FALSE(QFileInfo::exists(logFolder()));

    log->setEnabled(true);
    store.appendDisplayLine("logged\r\n");
    log->setEnabled(false);  // writes what it held
    EXPECT_EQ(fileBytes("#c-2025-12-12.log"), "[09:05:07] logged\n");
}

TEST_F(ChatLogTest, AFileThatCannotBeOpenedIsReportedOnceAndThatWindowStops) {
    // A log folder that is a plain file: nothing can be created in it, not even by root.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The log folder path names a plain file.
    auto log = makeLog(dir.filePath("blocked"));
    LineStore store, other;
    log->attach(store, "#c");
    log->attach(other, "#d");
    // Five lines and a flush still give only one note.
    for (int i = 0; i < 5; ++i) store.appendDisplayLine("line\r\n");
    log->flush();
    // ASSERT stops the test here, so the notes[0] lookups below are only reached when exactly one
    // note exists.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("#c"), std::string::npos) << notes[0];
    // The note names the window, carries the stop message and names the folder.
    EXPECT_NE(notes[0].find(k("기록을 멈춥니다")), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find("blocked"), std::string::npos) << notes[0];

    // Another window fails on its own account, once as well.
    other.appendDisplayLine("x\r\n");
    // The second line on #d adds no second note.
    other.appendDisplayLine("y\r\n");
    EXPECT_EQ(notes.size(), 2u);

    // Switching logging on again tries again.
    log->setEnabled(false);
    log->setEnabled(true);
    store.appendDisplayLine("line\r\n");
    EXPECT_EQ(notes.size(), 3u);
}

}  // namespace
