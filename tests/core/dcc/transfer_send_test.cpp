// Sending a file we offer: the offer lines, the listening ports, streaming from the start
// position, acknowledgements however the reads cut them; and two engines moving a file between
// them over loopback, whole and resumed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/dcc/DccCtcp.h"
#include "core/platform/Cp949.h"
#include "core/platform/HostLookup.h"
#include "core/platform/Utf8.h"
#include "support/PosixStream.h"
#include "transfer_fixture.h"

using namespace quib;
using namespace quib::test;

namespace {

// The port of the "DCC SEND" line among the lines the server was given.
std::optional<uint16_t> offeredPort(const RecordingIrcServer& server) {
    static const QRegularExpression send(
        QStringLiteral("^PRIVMSG \\S+ :\x01"
                       "DCC SEND \\S+ \\d+ (\\d+) \\d+\x01\r\n$"));
    for (const auto& line : server.lines) {
        const auto m = send.match(QString::fromLatin1(line));
        if (m.hasMatch()) return uint16_t(m.captured(1).toUInt());
    }
    return std::nullopt;
}

struct Send : ::testing::Test {
    TransferPlace place;
    std::unique_ptr<SendRig> rig;
    QString source = place.install.path("my file.bin");

    void offer(const std::string& bytes, DccPortRange ports = kFilePorts, bool passive = false) {
        writeBytes(source, bytes);
        rig = std::make_unique<SendRig>(ports);
        rig->server.passive = passive;
        rig->record().kind = "SSND";
        rig->engine->startSend(source.toStdString());
    }
    // Connects as the receiving peer; its file bytes arrive in stream.received().
    PosixStream connectPeer() {
        PosixStream stream;
        EXPECT_TRUE(stream.connectTo(rig->engine->listenPort()));
        return stream;
    }
};

TEST_F(Send, OfferLinesCarryShortNameAddressPortAndSize) {
    offer(patternBytes(1234));
    ASSERT_FALSE(rig->view.ended);
    const uint16_t port = rig->engine->listenPort();
    EXPECT_GE(port, kFilePorts.first);
    EXPECT_LE(port, kFilePorts.last);
    ASSERT_EQ(rig->server.lines.size(), 2u);
    EXPECT_EQ(rig->server.lines[0], "NOTICE peer :DCC Send my_file.bin (127.0.0.1)\r\n");
    EXPECT_EQ(rig->server.lines[1],
              "PRIVMSG peer :\x01"
              "DCC SEND my_file.bin 2130706433 " +
                  std::to_string(port) + " 1234\x01\r\n");
    EXPECT_FALSE(rig->record().offerSettled) << "a DCC RESUME may pick the open offer";
    EXPECT_EQ(rig->view.shownName, source.toStdString());
    EXPECT_EQ(rig->view.shownSize, 1234u);
}

// The offered name is in the server's encoding: a peer on a UTF-8 network reads the name we
// see, not its CP949 bytes.
TEST_F(Send, TheOfferedNameIsInTheServersEncoding) {
    const QString korean = place.install.path("내 파일.bin");
    writeBytes(korean, patternBytes(10));
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8);
        rig = std::make_unique<SendRig>(kFilePorts);
        rig->server.utf8Server = utf8;
        rig->record().kind = "SSND";
        rig->engine->startSend(cp949::fromUnicode(korean));
        ASSERT_EQ(rig->server.lines.size(), 2u);
        const std::string name = typedForServer(u"내_파일.bin", utf8);
        EXPECT_NE(rig->server.lines[1].find("DCC SEND " + name + " 2130706433 "), std::string::npos)
            << rig->server.lines[1];
        EXPECT_EQ(rig->record().argument, name);
    }
}

TEST_F(Send, TwoOffersAtOnceListenOnConsecutiveFreePorts) {
    offer("a");
    SendRig second;
    second.record().kind = "SSND";
    second.engine->startSend(source.toStdString());
    const auto first = offeredPort(rig->server), next = offeredPort(second.server);
    ASSERT_TRUE(first && next);
    EXPECT_GT(*next, *first);
    EXPECT_LE(*next, kFilePorts.last);
    // Nothing else in the test holds file ports: the first free one is the range's start
    // unless another program on this machine holds it.
    if (*first == kFilePorts.first) {
        EXPECT_EQ(*next, kFilePorts.first + 1);
    }
}

TEST_F(Send, EveryPortTakenEndsWithABox) {
    // A small range of our own, every port of it held by someone else.
    std::vector<int> held;
    DccPortRange range{0, 0, false};
    for (uint16_t port = 20100; port < 20400 && held.size() < 3; ++port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(fd, 1) == 0) {
            if (held.empty()) range.first = port;
            if (range.first + held.size() != port) {
                ::close(fd);
                for (int h : held) ::close(h);
                held.clear();
                continue;
            }
            held.push_back(fd);
            range.last = port;
        } else {
            ::close(fd);
        }
    }
    ASSERT_EQ(held.size(), 3u);
    offer("data", range);
    EXPECT_EQ(rig->view.ended, TransferEnd::Failed);
    ASSERT_EQ(rig->view.problems.size(), 1u);
    EXPECT_EQ(rig->view.problems[0].caption, cp949::fromUtf8("DCC 파일전송 에러"));
    EXPECT_TRUE(rig->server.lines.empty()) << "no offer without a listening port";
    for (int fd : held) ::close(fd);
}

TEST_F(Send, UnreadableOrTooLargeFilesAreRefused) {
    rig = std::make_unique<SendRig>();
    rig->record().kind = "SSND";
    rig->engine->startSend(place.install.path("missing.bin").toStdString());
    EXPECT_EQ(rig->view.ended, TransferEnd::Failed);
    ASSERT_EQ(rig->view.problems.size(), 1u);
    EXPECT_EQ(rig->view.problems[0].text, cp949::fromUtf8("파일을 열 수 없습니다."));

    // 4 GiB exactly (sparse): refused with the size message, nothing offered.
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(4) << 30));
    }
    rig = std::make_unique<SendRig>();
    rig->record().kind = "SSND";
    rig->engine->startSend(source.toStdString());
    EXPECT_EQ(rig->view.ended, TransferEnd::Failed);
    ASSERT_EQ(rig->view.problems.size(), 1u);
    EXPECT_NE(rig->view.problems[0].text.find(cp949::fromUtf8("4기가가 넘는 파일")),
              std::string::npos);
    EXPECT_TRUE(rig->server.lines.empty());
    QFile::remove(source);
}

// The receiver's acknowledgements cut every way the reads may cut them.
TEST_F(Send, AcknowledgementsAcrossReads) {
    const std::string data = patternBytes(10000);
    offer(data);
    PosixStream peer = connectPeer();
    ASSERT_TRUE(peer.waitUntil([&] { return peer.received().size() == data.size(); }));
    EXPECT_EQ(peer.received(), data);
    EXPECT_TRUE(rig->record().offerSettled);
    EXPECT_FALSE(rig->tick(TransferTimer::TimeOut)) << "the time-out stops at the peer's connect";

    auto lastProgress = [&] {
        return rig->view.progress.empty() ? 0 : rig->view.progress.back().first;
    };
    auto settle = [] { QTest::qWait(50); };

    // Several in one read: the last one counts.
    ASSERT_TRUE(peer.send(bigEndian(1000) + bigEndian(2000) + bigEndian(3000)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastProgress() == 3000; }, kWaitMs));

    // One count split across two reads: nothing until its rest arrives, then the whole count.
    const std::string split = bigEndian(0x00001F40);  // 8000
    ASSERT_TRUE(peer.send(split.substr(0, 2)));
    settle();
    EXPECT_EQ(lastProgress(), 3000u);
    EXPECT_FALSE(rig->view.ended);
    ASSERT_TRUE(peer.send(split.substr(2) + bigEndian(9000).substr(0, 1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastProgress() == 8000; }, kWaitMs));

    // The final count last in a read, after the rest of a split one: complete.
    ASSERT_TRUE(peer.send(bigEndian(9000).substr(1) + bigEndian(10000)));
    ASSERT_TRUE(rig->waitEnded());
    EXPECT_EQ(*rig->view.ended, TransferEnd::Completed);
    EXPECT_TRUE(peer.waitForClose());
}

TEST_F(Send, ReceiverClosingBeforeTheLastCountIsADisconnect) {
    const std::string data = patternBytes(5000);
    offer(data);
    PosixStream peer = connectPeer();
    ASSERT_TRUE(peer.waitUntil([&] { return peer.received().size() == data.size(); }));
    ASSERT_TRUE(peer.send(bigEndian(4999)));
    peer.close();
    ASSERT_TRUE(rig->waitEnded());
    EXPECT_EQ(*rig->view.ended, TransferEnd::Disconnected);
    EXPECT_EQ(rig->view.states.back(), TransferState::Disconnected);
}

TEST_F(Send, ResumedOfferStreamsFromThePosition) {
    const std::string data = patternBytes(7000);
    offer(data);
    rig->engine->resumeFrom(2500);
    PosixStream peer = connectPeer();
    ASSERT_TRUE(peer.waitUntil([&] { return peer.received().size() == 4500; }));
    EXPECT_EQ(peer.received(), data.substr(2500));
    ASSERT_TRUE(peer.send(bigEndian(7000)));
    ASSERT_TRUE(rig->waitEnded());
    EXPECT_EQ(*rig->view.ended, TransferEnd::Completed);
}

TEST_F(Send, EmptyFileCompletesWhenThePeerConnects) {
    offer("");
    EXPECT_NE(rig->server.lines.at(1).find(" 0\x01\r\n"), std::string::npos);
    PosixStream peer = connectPeer();
    ASSERT_TRUE(rig->waitEnded());
    EXPECT_EQ(*rig->view.ended, TransferEnd::Completed);
    EXPECT_TRUE(peer.waitForClose());
    EXPECT_TRUE(peer.received().empty());
}

TEST_F(Send, NobodyConnectingTimesOutAfter31Ticks) {
    offer("abc");
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(rig->tick(TransferTimer::TimeOut));
    EXPECT_FALSE(rig->view.ended);
    ASSERT_TRUE(rig->tick(TransferTimer::TimeOut));
    EXPECT_EQ(rig->view.ended, TransferEnd::TimedOut);
    PosixStream late;
    EXPECT_FALSE(late.connectTo(rig->engine->listenPort())) << "the offer still listens";
}

// The peer's DCC REJECT: the offer stops listening at once and ends without closing the
// window (which says so); a peer already connected is not stopped by it.
TEST_F(Send, ARejectedOfferStopsListeningAndStaysShown) {
    offer("abc");
    EXPECT_EQ(rig->record().argument, "my_file.bin") << "the name a DCC REJECT names";
    const uint16_t port = rig->engine->listenPort();
    ASSERT_TRUE(rig->engine->rejected());
    EXPECT_TRUE(rig->engine->ended());
    EXPECT_FALSE(rig->view.ended) << "the window is not closed";
    EXPECT_EQ(rig->view.states.back(), TransferState::Rejected);
    EXPECT_TRUE(rig->record().offerSettled) << "no DCC RESUME may pick it any more";
    EXPECT_FALSE(rig->tick(TransferTimer::TimeOut));
    PosixStream late;
    EXPECT_FALSE(late.connectTo(port)) << "the offer still listens";
    EXPECT_FALSE(rig->engine->rejected());

    offer(patternBytes(100000));
    PosixStream peer = connectPeer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig->record().offerSettled; }, kWaitMs));
    EXPECT_FALSE(rig->engine->rejected());
    EXPECT_FALSE(rig->engine->ended());
}

// Two engines, the way two copies of the program meet: the offer line of one becomes the
// record of the other.
struct EngineToEngine : Send {
    TransferPlace receiverPlace;
    std::unique_ptr<ReceiveRig> receiver;

    // Both passive: the offer carries port 0 and a token; the receiver listens and answers,
    // and the answer's address and port go to the sender.
    void receivePassiveOffer() {
        const std::string& line = rig->server.lines.back();
        const std::string body =
            line.substr(line.find('\x01') + 1, line.rfind('\x01') - line.find('\x01') - 1);
        const auto offered = parseDccSend(body);
        ASSERT_TRUE(offered) << line;
        ASSERT_EQ(offered->port, "0");
        ASSERT_EQ(std::string(offered->token), rig->record().token);
        receiver = std::make_unique<ReceiveRig>();
        DCCSock& r = receiver->record();
        r.kind = "SEND";
        r.argument = std::string(offered->fileName);
        r.peerAddress = std::string(offered->address);
        r.peerPort = "0";
        r.sizeText = std::string(offered->size);
        r.token = std::string(offered->token);
        receiver->engine->startReceive(receiverPlace.policy(ExistingFile::Resume));
    }
    // The receiver's last line, the answer to a passive offer, reaches the sender.
    bool answer() {
        const std::string& line = receiver->server.lines.back();
        const std::string body =
            line.substr(line.find('\x01') + 1, line.rfind('\x01') - line.find('\x01') - 1);
        const auto answered = parseDccSend(body);
        EXPECT_TRUE(answered && answered->token == rig->record().token) << line;
        return answered && rig->engine->answeredAt(answered->address, answered->port);
    }

    void receiveOffer() {
        const auto port = offeredPort(rig->server);
        ASSERT_TRUE(port);
        receiver = std::make_unique<ReceiveRig>();
        DCCSock& r = receiver->record();
        r.kind = "SEND";
        r.argument = "my_file.bin";
        r.peerAddress = kLoopbackText;
        r.peerPort = std::to_string(*port);
        r.sizeText = std::to_string(rig->engine->total());
        receiver->engine->startReceive(receiverPlace.policy(ExistingFile::Resume));
    }
};

TEST_F(EngineToEngine, FileArrivesWholeAndBothSidesComplete) {
    const std::string data = patternBytes(3 * 1024 * 1024 + 17);
    offer(data);
    receiveOffer();
    ASSERT_TRUE(rig->waitEnded(30000));
    ASSERT_TRUE(receiver->waitEnded(30000));
    EXPECT_EQ(*rig->view.ended, TransferEnd::Completed);
    EXPECT_EQ(*receiver->view.ended, TransferEnd::Completed);
    EXPECT_TRUE(readBytes(receiverPlace.downloaded("my_file.bin")) == data);
}

TEST_F(EngineToEngine, CancelledHalfWayThenResumed) {
    const std::string data = patternBytes(4 * 1024 * 1024);
    offer(data);
    receiveOffer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver->engine->position() > 0; }, kWaitMs));
    receiver->engine->cancel();
    ASSERT_TRUE(rig->waitEnded());
    EXPECT_EQ(*rig->view.ended, TransferEnd::Disconnected);
    const uint64_t kept = QFileInfo(receiverPlace.downloaded("my_file.bin")).size();
    ASSERT_GT(kept, 0u);

    // A new offer of the same file; the receiver asks to resume, the sender's handler
    // answers, and the rest arrives.
    offer(data);
    receiveOffer();
    ASSERT_EQ(receiver->server.lines.size(), 1u);
    EXPECT_NE(receiver->server.lines[0].find(" " + std::to_string(kept) + "\x01"),
              std::string::npos);
    rig->engine->resumeFrom(receiver->record().resumePosition);
    receiver->engine->resumeAccepted();
    ASSERT_TRUE(rig->waitEnded(30000));
    ASSERT_TRUE(receiver->waitEnded(30000));
    EXPECT_EQ(*rig->view.ended, TransferEnd::Completed);
    EXPECT_EQ(*receiver->view.ended, TransferEnd::Completed);
    EXPECT_TRUE(readBytes(receiverPlace.downloaded("my_file.bin")) == data);
}

// Passive both ways, the way two copies of the program behind routers meet: nothing listens on
// the offering side; the receiver listens and answers, the sender connects.  A stopped transfer
// resumes with the token through DCC RESUME and ACCEPT, and the answer comes after the accept.
TEST_F(EngineToEngine, PassiveOfferIsAnsweredAndTheSenderConnectsAlsoWhenResumed) {
    const std::string data = patternBytes(4 * 1024 * 1024 + 3);
    offer(data, kFilePorts, true);
    EXPECT_EQ(rig->engine->listenPort(), 0) << "a passive offer listens nowhere";
    receivePassiveOffer();
    ASSERT_EQ(receiver->server.lines.size(), 1u);
    EXPECT_NE(receiver->server.lines[0].find("DCC SEND my_file.bin 2130706433 "), std::string::npos)
        << receiver->server.lines[0];
    ASSERT_TRUE(answer());
    EXPECT_FALSE(answer()) << "one answer per offer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver->engine->position() > 0; }, kWaitMs));
    receiver->engine->cancel();
    ASSERT_TRUE(rig->waitEnded());
    const uint64_t kept = QFileInfo(receiverPlace.downloaded("my_file.bin")).size();
    ASSERT_GT(kept, 0u);

    offer(data, kFilePorts, true);
    receivePassiveOffer();
    ASSERT_EQ(receiver->server.lines.size(), 1u);
    EXPECT_EQ(receiver->server.lines[0],
              "PRIVMSG peer :\x01"
              "DCC RESUME file.ext 0 " +
                  std::to_string(kept) + " " + rig->record().token + "\x01\r\n");
    rig->engine->resumeFrom(kept);
    receiver->engine->resumeAccepted();
    ASSERT_EQ(receiver->server.lines.size(), 2u) << "the answer follows the accept";
    ASSERT_TRUE(answer());
    ASSERT_TRUE(rig->waitEnded(30000));
    ASSERT_TRUE(receiver->waitEnded(30000));
    EXPECT_EQ(*rig->view.ended, TransferEnd::Completed);
    EXPECT_EQ(*receiver->view.ended, TransferEnd::Completed);
    EXPECT_TRUE(readBytes(receiverPlace.downloaded("my_file.bin")) == data);
}

}  // namespace
