// A DCC chat on real loopback sockets: our offer and the peer's, text both ways, lines the socket
// refuses, lines cut by the reads, and the ends of a chat.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/dcc/DccChat.h"
#include "core/dcc/DccChatView.h"
#include "core/dcc/DccCtcp.h"
#include "core/platform/Cp949.h"
#include "core/platform/Socket.h"
#include "support/LoopbackServer.h"
#include "support/PosixStream.h"
#include "support/RecordingIrcServer.h"
#include "support/TestApp.h"
#include "support/TextCodes.h"

namespace quib::test {
namespace {

class RecordingView : public DccChatView {
public:
    void chatConnected() override { ++connected; }
    void chatEnded() override { ++ended; }
    void showChatError(const std::string& text, const std::string& caption) override {
        errors.push_back(caption + ": " + text);
    }
    int connected = 0;
    int ended = 0;
    std::vector<std::string> errors;
};

// The conversation as CP949 lines without their line ends.
std::vector<std::string> lines(DccChat& chat) {
    std::vector<std::string> out;
    LineStore& store = chat.conversation();
    for (int64_t i = 0; i < store.lineCount(); ++i)
        out.push_back(cp949::fromUnicode(store.text(i)));
    return out;
}

bool waitForLines(DccChat& chat, size_t count, int timeoutMs = 5000) {
    return QTest::qWaitFor([&] { return size_t(chat.conversation().lineCount()) >= count; },
                           timeoutMs);
}

// One side of a chat with its server and window.
struct Side {
    explicit Side(const char* ownNick, const char* peerNick)
        : server(ownNick, 0x7F000001), chat(server, view, peerNick) {}
    RecordingIrcServer server;
    RecordingView view;
    DccChat chat;
};

class DccChatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    // We ("me") offer a chat to bob; bob's side answers the offer as it arrived.
    void connectPair() {
        ASSERT_TRUE(offering.chat.offer());
        ASSERT_EQ(offering.server.lines.size(), 2u);
        const std::string& ctcp = offering.server.lines[1];
        const auto body =
            ctcp.substr(ctcp.find('\x01') + 1, ctcp.rfind('\x01') - ctcp.find('\x01') - 1);
        const auto request = parseDccChat(body);
        ASSERT_TRUE(request.has_value()) << ctcp;
        answering.chat.connectTo(request->address, request->port);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return offering.view.connected == 1 && answering.view.connected == 1; }, 5000));
    }

    Side offering{"me", "bob"};
    Side answering{"bob", "me"};
};

TEST_F(DccChatTest, AnOfferIsAnsweredAndKoreanGoesBothWays) {
    connectPair();
    EXPECT_EQ(offering.server.lines[0], "NOTICE bob :DCC Chat (127.0.0.1)\r\n");
    EXPECT_EQ(offering.server.lines[1],
              "PRIVMSG bob :\x01"
              "DCC CHAT chat 2130706433 " +
                  std::to_string(offering.chat.listenPort()) + "\x01\r\n");
    EXPECT_EQ(offering.chat.state(), DccChat::State::Connected);

    offering.chat.say(k("똠방각하 뷁"));
    answering.chat.say(k("안녕하세요 똠"));
    ASSERT_TRUE(waitForLines(offering.chat, 2));
    ASSERT_TRUE(waitForLines(answering.chat, 2));
    EXPECT_EQ(lines(offering.chat),
              (std::vector<std::string>{k("<me> 똠방각하 뷁"), k("<bob> 안녕하세요 똠")}));
    EXPECT_EQ(lines(answering.chat),
              (std::vector<std::string>{k("<bob> 안녕하세요 똠"), k("<me> 똠방각하 뷁")}));
}

TEST_F(DccChatTest, LinesTheSocketRefusesGoOutInOrderExactlyOnce) {
    connectPair();
    ASSERT_TRUE(offering.chat.setSendBufferSize(4096));
    // Said without the event loop turning: the peer reads nothing meanwhile and the socket fills.
    std::vector<std::string> said;
    for (int i = 0; i < 150; ++i) {
        said.push_back(std::to_string(i) + ":" + std::string(4000, char('a' + i % 26)));
        offering.chat.say(said.back());
    }
    ASSERT_GT(offering.chat.pendingBytes(), 0u) << "the socket never refused a line";
    ASSERT_TRUE(waitForLines(answering.chat, said.size(), 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return offering.chat.pendingBytes() == 0; }, 5000));
    QTest::qWait(50);  // nothing more arrives
    const std::vector<std::string> received = lines(answering.chat);
    ASSERT_EQ(received.size(), said.size());
    for (size_t i = 0; i < said.size(); ++i) ASSERT_EQ(received[i], "<me> " + said[i]) << i;
}

TEST_F(DccChatTest, TextTypedBeforeThePeerConnectsWaitsForIt) {
    ASSERT_TRUE(offering.chat.offer());
    offering.chat.say("early");
    EXPECT_EQ(lines(offering.chat), std::vector<std::string>{"<me> early"});
    PosixStream peer;
    ASSERT_TRUE(peer.connectTo(offering.chat.listenPort()));
    ASSERT_TRUE(peer.waitForLine("early").has_value());
    EXPECT_EQ(peer.received(), "early\r\n");
}

TEST_F(DccChatTest, ASecondOfferWhileTheFirstListensTakesTheNextPort) {
    Side second{"me", "carol"};
    ASSERT_TRUE(offering.chat.offer());
    ASSERT_TRUE(second.chat.offer());
    EXPECT_GE(offering.chat.listenPort(), 15917);
    EXPECT_GT(second.chat.listenPort(), offering.chat.listenPort());
}

// The body of a CTCP line as parseDccChat takes it.
std::string ctcpBody(const std::string& line) {
    return line.substr(line.find('\x01') + 1, line.rfind('\x01') - line.find('\x01') - 1);
}

// Passive both ways: our offer carries port 0 and a token, the peer listens and answers with its
// port and the token, and we connect there.
TEST_F(DccChatTest, APassiveOfferIsAnsweredByThePeerListeningAndWeConnect) {
    offering.server.passive = true;
    ASSERT_TRUE(offering.chat.offer());
    ASSERT_EQ(offering.server.lines.size(), 2u);
    const std::string offerBody = ctcpBody(offering.server.lines[1]);
    const auto offer = parseDccChat(offerBody);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->address, "2130706433");
    EXPECT_EQ(offer->port, "0");
    ASSERT_EQ(std::string(offer->token), offering.chat.passiveToken());
    ASSERT_FALSE(offer->token.empty());
    EXPECT_EQ(offering.chat.listenPort(), 0) << "a passive offer listens nowhere";

    ASSERT_TRUE(answering.chat.listenForPeer(offer->token));
    ASSERT_EQ(answering.server.lines.size(), 1u) << "the answer alone, no NOTICE";
    const std::string answerBody = ctcpBody(answering.server.lines[0]);
    const auto answer = parseDccChat(answerBody);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->port, std::to_string(answering.chat.listenPort()));
    EXPECT_EQ(answer->token, offer->token);

    ASSERT_TRUE(offering.chat.answeredAt(answer->address, answer->port));
    EXPECT_FALSE(offering.chat.answeredAt(answer->address, answer->port)) << "answered once";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return offering.view.connected == 1 && answering.view.connected == 1; }, 5000));
    offering.chat.say("hi");
    answering.chat.say("there");
    ASSERT_TRUE(waitForLines(answering.chat, 2));
    ASSERT_TRUE(waitForLines(offering.chat, 2));
    EXPECT_EQ(lines(answering.chat), (std::vector<std::string>{"<bob> there", "<me> hi"}));
}

// Over an IPv6 server connection our offer carries the address as text, and the peer's side
// connects over IPv6.
TEST_F(DccChatTest, OverIPv6TheOfferCarriesTheAddressAsTextAndThePeerConnectsOverIPv6) {
    {
        Socket probe(Socket::Family::IPv6);
        if (!probe.isValid() || probe.bindTo(*parseIPv6Address("::1"), 0) != 0)
            GTEST_SKIP() << "no IPv6 on this machine";
    }
    offering.server.address6 = parseIPv6Address("::1");
    ASSERT_TRUE(offering.chat.offer());
    EXPECT_EQ(offering.server.lines[0], "NOTICE bob :DCC Chat (::1)\r\n");
    const std::string offerBody = ctcpBody(offering.server.lines[1]);
    const auto offer = parseDccChat(offerBody);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->address, "::1");
    answering.chat.connectTo(offer->address, offer->port);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return offering.view.connected == 1 && answering.view.connected == 1; }, 5000));
    answering.chat.say("over six");
    ASSERT_TRUE(waitForLines(offering.chat, 1));
    EXPECT_EQ(lines(offering.chat), std::vector<std::string>{"<bob> over six"});
}

// We answer a peer's offer: the peer is a plain socket that writes exactly the bytes given.
class DccChatAnswering : public DccChatTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(peerServer.isListening());
        answering.chat.connectTo("2130706433", std::to_string(peerServer.port()));
        ASSERT_TRUE(peerServer.accept());
        ASSERT_TRUE(QTest::qWaitFor([&] { return answering.view.connected == 1; }, 5000));
    }
    PosixStream& peer() { return peerServer.connection(); }
    std::vector<std::string> shown() { return lines(answering.chat); }

    LoopbackServer peerServer;
};

TEST_F(DccChatAnswering, EveryLineOfAReadGetsItsPrefixAndCharactersAreNeverBroken) {
    // Two lines in one read, one ending in LF alone.
    ASSERT_TRUE(peer().send(k("첫째 줄\r\n둘째 줄\n")));
    ASSERT_TRUE(waitForLines(answering.chat, 2));
    EXPECT_EQ(shown(), (std::vector<std::string>{k("<me> 첫째 줄"), k("<me> 둘째 줄")}));

    // A line split inside 똠 (8C 63) waits for its end and arrives whole.
    ASSERT_TRUE(peer().send("abc\x8C"));
    QTest::qWait(100);
    EXPECT_EQ(shown().size(), 2u);
    ASSERT_TRUE(
        peer().send("\x63"
                    "def\r\n"));
    ASSERT_TRUE(waitForLines(answering.chat, 3));
    EXPECT_EQ(shown()[2], k("<me> abc똠def"));

    // An unfinished line of more than 8 KiB is shown as it is, then the rest with its end.
    ASSERT_TRUE(peer().send(std::string(9000, 'x')));
    ASSERT_TRUE(waitForLines(answering.chat, 4));
    EXPECT_EQ(shown()[3], "<me> " + std::string(8192, 'x'));
    ASSERT_TRUE(peer().send("\n"));
    ASSERT_TRUE(waitForLines(answering.chat, 5));
    EXPECT_EQ(shown()[4], "<me> " + std::string(808, 'x'));
}

TEST_F(DccChatAnswering, WithAUserOfAUtf8ServerLongLinesAreCutBetweenUtf8Characters) {
    answering.server.utf8Server = true;
    // 8192 bytes hold 2730 syllables and two bytes of the next: the piece ends before it.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "한";  // the source is UTF-8
    ASSERT_TRUE(peer().send("a" + text + "\n"));
    ASSERT_TRUE(waitForLines(answering.chat, 2));
    LineStore& store = answering.chat.conversation();
    const QString first = store.text(0);
    const QString second = store.text(1);
    EXPECT_FALSE(first.contains(QChar::ReplacementCharacter));
    EXPECT_FALSE(second.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(first.count(QStringLiteral("한")) + second.count(QStringLiteral("한")), 3000);

    // Our own text over the limit is cut between characters too.
    answering.chat.say(text + text + text + text);
    ASSERT_TRUE(peer().waitUntil([&] { return peer().received().size() >= 8189; }));
    const std::string sent = peer().received();
    EXPECT_EQ(sent.size(), 8187u + 2);  // 2729 syllables and CR LF
    EXPECT_EQ(QString::fromUtf8(sent).count(QStringLiteral("한")), 2729);
}

TEST_F(DccChatAnswering, TypedTextLeavesByteForByte) {
    answering.chat.say(k("똠 뷁"));
    answering.chat.say("");
    ASSERT_TRUE(peer().waitUntil([&] { return peer().received().size() >= 7; }));
    EXPECT_EQ(peer().received(), "\x8C\x63 \x94\xEE\r\n\r\n");
    EXPECT_EQ(shown(), (std::vector<std::string>{k("<bob> 똠 뷁"), "<bob> "}));
}

TEST_F(DccChatAnswering, ThePeerClosingEndsTheChatWithANoteAndKeepsItsLastWords) {
    ASSERT_TRUE(peer().send("bye\r\nno line end"));
    peer().close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answering.view.ended == 1; }, 5000));
    const std::vector<std::string> all = shown();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], "<me> bye");
    EXPECT_EQ(all[1], "<me> no line end");
    EXPECT_EQ(all[2], k("상대방과의 연결이 끊어져 대화가 끝났습니다."));
    EXPECT_EQ(answering.chat.state(), DccChat::State::Ended);
    answering.chat.say("after");
    EXPECT_EQ(shown().size(), 3u);
    EXPECT_TRUE(answering.view.errors.empty());
}

TEST_F(DccChatTest, TextAPeerNeverReadsEndsTheChatPastOneMebibyte) {
    LoopbackServer peerServer(4096);
    answering.chat.connectTo("2130706433", std::to_string(peerServer.port()));
    ASSERT_TRUE(peerServer.accept());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answering.view.connected == 1; }, 5000));
    ASSERT_TRUE(answering.chat.setSendBufferSize(4096));
    const std::string line(8000, 'z');
    int said = 0;
    while (answering.view.ended == 0 && said < 200) {
        answering.chat.say(line);
        ++said;
    }
    EXPECT_EQ(answering.view.ended, 1);
    EXPECT_GT(said, 100);  // about 1 MiB waited before the end
    const std::vector<std::string> all = lines(answering.chat);
    EXPECT_EQ(all.back().find(k("1MB")) != std::string::npos, true) << all.back();
    EXPECT_EQ(answering.chat.pendingBytes(), 0u);
}

TEST_F(DccChatTest, AnOfferNobodyListensForEndsWithANote) {
    LoopbackServer gone;
    const uint16_t port = gone.port();
    gone.stopListening();
    answering.chat.connectTo("2130706433", std::to_string(port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answering.view.ended == 1; }, 5000));
    EXPECT_EQ(lines(answering.chat),
              std::vector<std::string>{
                  k("상대방에게 연결하지 못했습니다. 연결이 거부되었습니다 (Connection refused)")});
}

}  // namespace
}  // namespace quib::test
