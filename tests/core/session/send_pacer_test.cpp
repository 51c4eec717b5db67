// The pace of lines to the server: a few at once, then one per interval; what keeps the
// connection alive never waits, the user's lines go before automatic replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session/SendPacer.h"

namespace quib {
namespace {

using namespace std::chrono_literals;
using Kind = SendPacer::Kind;

TEST(SendPacer, ClassifiesByCommand) {
    struct Case {
        const char* line;
        Kind kind;
    };
    for (const Case& c : {Case{"PONG :irc.example\r\n", Kind::Urgent},
                          Case{"pong :x\r\n", Kind::Urgent},
                          Case{"CAP END\r\n", Kind::Urgent},
                          Case{"AUTHENTICATE +\r\n", Kind::Urgent},
                          Case{"NICK minsu\r\n", Kind::Urgent},
                          Case{"QUIT :bye\r\n", Kind::Urgent},
                          Case{"@label=1 PONG :x\r\n", Kind::Urgent},
                          Case{"NOTICE bob :\x01VERSION Quib\x01\r\n", Kind::Automatic},
                          Case{"NOTICE bob :hello\r\n", Kind::Normal},
                          Case{"PRIVMSG #c :\x01" "ACTION waves\x01\r\n", Kind::Normal},
                          Case{"PRIVMSG #c :PONG\r\n", Kind::Normal},
                          Case{"NICKSERV identify\r\n", Kind::Normal},
                          Case{"JOIN #a,#b\r\n", Kind::Normal}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SendPacer::classify(c.line), c.kind);
    }
}

// Thirty pasted lines with a PING and a CTCP query in the middle, on a clock we move by hand.
TEST(SendPacer, SendsFiveAtOnceThenOnePerIntervalInOrderWithUrgentLinesAhead) {
    SendPacer pacer;
    const auto start = SendPacer::Clock::time_point{} + 1h;
    std::vector<std::string> sent;
    const auto offer = [&](const std::string& line, SendPacer::Clock::time_point now) {
        if (pacer.offer(line, SendPacer::classify(line), now)) sent.push_back(line);
    };
    const auto drain = [&](SendPacer::Clock::time_point now) {
        while (auto line = pacer.takeDue(now)) sent.push_back(*line);
    };

    for (int i = 1; i <= 30; ++i) offer("PRIVMSG #c :line " + std::to_string(i) + "\r\n", start);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(pacer.waitingNormal(), 25u);
    EXPECT_EQ(pacer.nextDue(start), start + 2s);

    offer("NOTICE bob :\x01VERSION Quib\x01\r\n", start + 1s);
    offer("PONG :irc.example\r\n", start + 1s);
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent.back(), "PONG :irc.example\r\n");  // at once, past everything kept

    drain(start + 1900ms);
    EXPECT_EQ(sent.size(), 6u);  // not yet
    // One line per 2 s: after 60 s of turns every pasted line has gone, in order, and only
    // then the automatic reply.
    for (auto now = start + 2s; now <= start + 62s; now += 500ms) drain(now);
    ASSERT_EQ(sent.size(), 32u);
    for (int i = 6; i <= 30; ++i)
        EXPECT_EQ(sent[size_t(i)], "PRIVMSG #c :line " + std::to_string(i) + "\r\n");
    EXPECT_EQ(sent.back(), "NOTICE bob :\x01VERSION Quib\x01\r\n");
    EXPECT_EQ(pacer.nextDue(start + 62s), std::nullopt);

    // A quiet spell gives the whole burst back, never more.
    sent.clear();
    for (int i = 0; i < 7; ++i) offer("PRIVMSG #c :again\r\n", start + 600s);
    EXPECT_EQ(sent.size(), 5u);
}

TEST(SendPacer, DropsOnlyTheUsersWaitingLinesAndStartsAfreshOnANewConnection) {
    SendPacer pacer;
    const auto now = SendPacer::Clock::time_point{} + 1h;
    for (int i = 0; i < 8; ++i) pacer.offer("PRIVMSG #c :x\r\n", Kind::Normal, now);
    pacer.offer("NOTICE a :\x01PING 1\x01\r\n", Kind::Automatic, now);
    EXPECT_EQ(pacer.waiting(), 4u);
    EXPECT_EQ(pacer.dropNormal(), 3u);
    EXPECT_EQ(pacer.waiting(), 1u);
    pacer.offer("PRIVMSG #c :y\r\n", Kind::Normal, now);
    EXPECT_EQ(pacer.restart(now), 1u);  // the typed line the old connection never sent
    EXPECT_EQ(pacer.waiting(), 0u);
    EXPECT_TRUE(pacer.offer("PRIVMSG #c :z\r\n", Kind::Normal, now));
}

TEST(SendPacer, ZeroIntervalSendsEverythingAtOnce) {
    SendPacer pacer;
    pacer.setInterval(0ms);
    const auto now = SendPacer::Clock::time_point{} + 1h;
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(pacer.offer("PRIVMSG #c :x\r\n", Kind::Normal, now));
    EXPECT_EQ(pacer.waiting(), 0u);
}

}  // namespace
}  // namespace quib
