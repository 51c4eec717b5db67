// Cutting the received byte stream into lines: every complete line reaches the status log once,
// in order, and nothing a server sends can overflow or wedge the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/Cp949.h"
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
        {"a line in two reads", {"PI", "NG :x\r\n"}, {"PING :x"}},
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
    h.sock.SplitLines("PI", 2);
    EXPECT_EQ(h.statusLog.lineCount(), 0);
    h.sock.SplitLines("NG :x\r\n:irc", 11);
    EXPECT_EQ(h.statusLines(), std::vector<std::string>{"PING :x"});
    h.sock.SplitLines(".test 001 me :hi\r\n", 18);
    EXPECT_EQ(h.statusLines(), (std::vector<std::string>{"PING :x", ":irc.test 001 me :hi"}));
}

}  // namespace
}  // namespace quib
