// Cutting the received byte stream into lines: every complete line reaches the status log once,
// in order, and nothing a server sends can overflow or wedge the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/Cp949.h"
#include "core/irc/LineSplitter.h"
#include "support/MainSockHarness.h"

namespace quib {
namespace {

std::string x(size_t n) {
    return std::string(n, 'x');
}

std::string droppedNote(size_t bytes) {
    return cp949::fromUtf8("너무 긴 줄을 버렸습니다 (" + std::to_string(bytes) + " 바이트).");
}

// Splits text into reads of one chunk at most, as the socket would deliver a flood.
std::vector<std::string> inReads(const std::string& text) {
    std::vector<std::string> reads;
    for (size_t i = 0; i < text.size(); i += 8192) reads.push_back(text.substr(i, 8192));
    return reads;
}

struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> expected;  // status-log lines, without their CR LF
};

TEST(SplitLines, LinesAcrossReadsAndLimits) {
    const std::string nul(1, '\0');
    std::vector<std::string> floodThenGood = inReads(x(70000));
    floodThenGood.push_back("\r\nGOOD\r\n");
    const Case cases[] = {
        {"two lines in one read, in order", {"A\r\nB\r\n"}, {"A", "B"}},
        {"a line in two reads", {"WH", "AT :x\r\n"}, {"WHAT :x"}},
        {"LF alone stays inside the line", {"A\nB\r\n"}, {"A\nB"}},
        {"CR alone stays inside the line", {"A\rB\r\n"}, {"A\rB"}},
        {"CR and LF in different reads", {"A\r", "\nB\r\n"}, {"A", "B"}},
        {"LF at the start of a line", {"\n\r\n"}, {"\n"}},
        {"empty line", {"\r\n"}, {""}},
        {"NUL ends its own line only", {"A" + nul + "B\r\nC\r\n"}, {"A", "C"}},
        {"longest line kept whole", {x(8190) + "\r\n"}, {x(8190)}},
        {"one byte longer is dropped", {x(8191) + "\r\nOK\r\n"}, {droppedNote(8193), "OK"}},
        {"overlong line in one read", {x(9000) + "\r\nOK\r\n"}, {droppedNote(9002), "OK"}},
        {"overlong line, CR LF split across reads",
         {x(9000) + "\r", "\nOK\r\n"},
         {droppedNote(9002), "OK"}},
        {"70,000 bytes without a line end, then a good line",
         floodThenGood,
         {droppedNote(70002), "GOOD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MainSockHarness h;
        for (const std::string& read : c.reads) h.sock.SplitLines(read.data(), read.size());
        EXPECT_EQ(h.statusLines(), c.expected);
    }
}

TEST(SplitLines, LineIsEchoedOnlyOnceItIsComplete) {
    test::MainSockHarness h;
    h.sock.SplitLines("WH", 2);
    EXPECT_EQ(h.statusLog.lineCount(), 0);
    h.sock.SplitLines("AT :x\r\n:irc", 11);
    EXPECT_EQ(h.statusLines(), std::vector<std::string>{"WHAT :x"});
    h.sock.SplitLines(".test 001 me :hi\r\n", 18);
    EXPECT_EQ(h.statusLines(), (std::vector<std::string>{"WHAT :x", ":irc.test 001 me :hi"}));
}

// A chat's cutting (LF, overlong text handed on): however the bytes arrive, every byte comes
// out once and in order, in pieces of at most the capacity that never split a character.  A
// line that ends in the same read that makes it too long is cut as well.
TEST(SplitLines, AChatHandsOnEveryByteInBoundedPieces) {
    constexpr size_t kCapacity = 8;
    const std::string korean = cp949::fromUtf8("가나다라마바사아자차");
    const std::string koreanUtf8 = "가나다라마바사아자차";  // the source is UTF-8
    const struct {
        const char* name;
        std::string text;
        size_t read;
        bool utf8 = false;  // a chat with a user of a UTF-8 server
    } cases[] = {
        {"long line in one read", "hello world, long line\nshort\n", 64},
        {"long line across reads", "hello world, long line\nshort\n", 5},
        {"Korean in one read", korean + "\n", 64},
        {"Korean after one byte", "a" + korean + "\n" + korean, 3},
        {"no line end at all", x(30), 7},
        {"a read ends in a lead byte at the capacity", "abcdefg" + korean + "\n", 8},
        {"UTF-8 Korean in one read", koreanUtf8 + "\n", 64, true},
        {"UTF-8 Korean after one byte, no line end", "a" + koreanUtf8 + "\n" + koreanUtf8, 3,
         true},
        {"UTF-8 after two bytes, reads of one piece", "ab" + koreanUtf8 + "\n", 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> pieces;
        LineSplitter chat(LineSplitter::LineEnd::Lf, LineSplitter::Overlong::Deliver, kCapacity,
                          {[&](std::string_view line) { pieces.emplace_back(line); }, nullptr});
        chat.setUtf8(c.utf8);
        for (size_t at = 0; at < c.text.size(); at += c.read)
            chat.feed(c.text.data() + at, std::min(c.read, c.text.size() - at));
        chat.finish();
        std::string joined;
        for (const std::string& piece : pieces) {
            EXPECT_LE(piece.size(), kCapacity) << piece;
            const QString shown = c.utf8 ? QString::fromUtf8(piece) : cp949::toUnicode(piece);
            EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter)) << piece;
            joined += piece;
        }
        EXPECT_EQ(joined, c.text);
    }
}

// A reader that stops the cut (its time slice spent) and resumes it later gets the very lines,
// drops and pieces an uninterrupted cut gives, in the same order, whatever it is fed meanwhile.
TEST(SplitLines, StoppingAndResumingLosesAndReordersNothing) {
    const std::string korean = cp949::fromUtf8("가나다라마바사아자차");
    const struct {
        const char* name;
        LineSplitter::LineEnd end;
        LineSplitter::Overlong overlong;
        std::string text;
    } cases[] = {
        {"server lines, one overlong", LineSplitter::LineEnd::CrLf, LineSplitter::Overlong::Drop,
         "A\r\nB\r\n" + x(40) + "\r\nC\rD\r\n\r\nE\r\n" + x(50) + "tail"},
        {"chat lines, long ones in pieces", LineSplitter::LineEnd::Lf,
         LineSplitter::Overlong::Deliver, "a\n" + korean + korean + "\nb\r\nc\n" + korean},
    };
    for (const auto& c : cases) {
        for (size_t read : {size_t(1), size_t(7), size_t(64)}) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(read));
            auto run = [&](bool stopping) {
                std::vector<std::string> out;
                LineSplitter* self = nullptr;
                LineSplitter splitter(
                    c.end, c.overlong, 16,
                    {[&](std::string_view line) {
                         out.emplace_back(line);
                         if (stopping) self->stop();
                     },
                     [&](size_t bytes) { out.push_back("dropped " + std::to_string(bytes)); }});
                self = &splitter;
                for (size_t at = 0; at < c.text.size(); at += read) {
                    splitter.feed(c.text.data() + at, std::min(read, c.text.size() - at));
                    // Now and then the stopped reader gets a turn before the next read.
                    if (at % (3 * read) == 0) splitter.resume();
                }
                splitter.finish();  // takes what still waits, however often it stops
                return out;
            };
            const std::vector<std::string> whole = run(false);
            EXPECT_GT(whole.size(), 4u);
            EXPECT_EQ(run(true), whole);
        }
    }
}

}  // namespace
}  // namespace quib
