// Receiving an offered file: resume, overwrite or ask; written before acknowledged; never past
// the announced size; a peer that never answers times out.  The sending peer is a scripted
// loopback server.
#include <gtest/gtest.h>
#include <QFileInfo>

#include "support/LoopbackServer.h"
#include "transfer_fixture.h"

using namespace quib;
using namespace quib::test;

namespace {

// Each test owns a fresh download folder, a policy that starts at Ask over that folder, and a
// scripted peer listening on loopback. A test may call offer several times; each call replaces the
// rig.
struct Receive : ::testing::Test {
    TransferPlace place;
    ReceivePolicy policy = place.policy(ExistingFile::Ask);
    LoopbackServer peer;
    std::unique_ptr<ReceiveRig> rig;

    // An offer of `name` with `size` bytes from the scripted peer, taken as `policy` says.
    void offer(const std::string& name, uint64_t size) {
        // Each offer gets a rig of its own, with its own connection list, record and clock;
        // assigning it destroys the previous rig and its engine.
        rig = std::make_unique<ReceiveRig>();
        DCCSock& r = rig->record();
        r.kind = "SEND";
        r.argument = name;
        // The record carries the address as decimal text and the port as text; the port is the
        // scripted peer's listening port.
        r.peerAddress = kLoopbackText;
        r.peerPort = std::to_string(peer.port());
        r.sizeText = std::to_string(size);
        // startReceive reads policy as it is at this moment, so tests set existingFile, askFirst
        // or downloadDir before calling offer.
        rig->engine->startReceive(policy);
    }
    std::vector<uint32_t> acks() {
        // Pulls in whatever the engine has sent so far before decoding, so the list covers every
        // complete four-byte acknowledgement received up to now.
        peer.connection().readAvailable();
        return acknowledgements(peer.connection().received());
    }
    bool waitForAck(uint32_t total) {
        // The wait ends only when the latest complete acknowledgement equals total; an earlier,
        // smaller total keeps it waiting.
        return peer.connection().waitUntil([&] {
            auto a = acknowledgements(peer.connection().received());
            return !a.empty() && a.back() == total;
        });
    }
};

TEST_F(Receive, MissingFileWithResumeIsCreatedAndConnectsAtOnce) {
    policy.existingFile = ExistingFile::Resume;
    const std::string data = patternBytes(3000);
    offer("new.bin", data.size());
    // With Resume and no file on disk there is nothing to resume from. No line goes to the server,
    // and the engine connects at once instead of waiting for an ACCEPT.
    EXPECT_TRUE(rig->server.lines.empty()) << "no DCC RESUME for a file that is not there";
    EXPECT_FALSE(rig->record().awaitingAccept);
    ASSERT_TRUE(peer.accept());
    // shownName is set through showReceiving, so waiting for it makes sure the engine has
    // connected before any data is sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig->view.shownName.empty(); }, kWaitMs));
    EXPECT_EQ(rig->view.shownName, "new.bin");
    EXPECT_EQ(rig->view.shownSize, data.size());
    EXPECT_EQ(rig->view.shownNick, "peer");
    ASSERT_TRUE(peer.connection().send(data));
    ASSERT_TRUE(rig->waitEnded());
    EXPECT_EQ(*rig->view.ended, TransferEnd::Completed);
    EXPECT_EQ(readBytes(place.downloaded("new.bin")), data);
    // Acknowledgements can trail the end of the transfer, so the final total of 3000 is awaited
    // before all of them are read.
    ASSERT_TRUE(waitForAck(3000));
    // Every acknowledgement is a running total that only grows.
    const auto all = acks();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

TEST_F(Receive, ExistingPartResumesThroughResumeAndAccept) {
    policy.existingFile = ExistingFile::Resume;
    const std::string data = patternBytes(5000);
    // The first 1000 bytes on disk turn the offer into a resume. The engine asks the peer, through
    // the server, to start at byte 1000.
    writeBytes(place.downloaded("part.bin"), data.substr(0, 1000));
    offer("part.bin", data.size());

    ASSERT_EQ(rig->server.lines.size(), 1u);
    EXPECT_EQ(rig->server.lines[0],
              "PRIVMSG peer :\x01"
              "DCC RESUME file.ext " +
                  std::to_string(peer.port()) + " 1000\x01\r\n");
    EXPECT_EQ(rig->record().resumePosition, 1000u);
    EXPECT_TRUE(rig->record().awaitingAccept);
    EXPECT_EQ(rig->view.states.back(), TransferState::WaitingResume);

    // resumeAccepted is the step that lets the engine connect; the peer accepts only after it.
    rig->engine->resumeAccepted();
    EXPECT_FALSE(rig->record().awaitingAccept);
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.connection().send(data.substr(1000, 500)));
    ASSERT_TRUE(waitForAck(1500));
    // Sending 500 bytes after a 1000-byte start gives 1500 as the first total, because totals
    // count the bytes already on disk.
    EXPECT_EQ(acks().front(), 1500u) << "the first acknowledgement counts the resumed start";
    ASSERT_TRUE(peer.connection().send(data.substr(1500)));
    ASSERT_TRUE(rig->waitEnded());
    EXPECT_EQ(*rig->view.ended, TransferEnd::Completed);
    EXPECT_EQ(readBytes(place.downloaded("part.bin")), data);
}

// Megabytes, more than the kernel's pipe and our block take at once, arrive whole whichever
// way they go into the file: moved by the kernel (a new file), or read and written by us (a
// file resumed at its end, which the kernel does not write into).
TEST_F(Receive, ManyBlocksArriveWholeWhicheverWayTheyAreWritten) {
    // Both passes use Resume. The new file has nothing to resume, so only the second pass needs
    // resumeAccepted.
    policy.existingFile = ExistingFile::Resume;
    for (const bool resumed : {false, true}) {
        SCOPED_TRACE(resumed ? "resumed" : "new file");
        // The data is 3 MiB plus 123 bytes, 3145851 in all. Each pass uses a different seed, so a
        // file left by one pass cannot match the other pass's data.
        const std::string data = patternBytes(3 * 1024 * 1024 + 123, resumed ? 5 : 7);
        const QString name = resumed ? "big-resumed.bin" : "big-new.bin";
        const size_t from = resumed ? 1000 : 0;
        if (resumed) writeBytes(place.downloaded(name), data.substr(0, from));
        offer(name.toStdString(), data.size());
        if (resumed) rig->engine->resumeAccepted();
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(peer.connection().send(data.substr(from)));
        ASSERT_TRUE(rig->waitEnded());
        EXPECT_EQ(*rig->view.ended, TransferEnd::Completed);
        // The comparison uses == rather than EXPECT_EQ, so a mismatch does not print megabytes of
        // bytes.
        EXPECT_TRUE(readBytes(place.downloaded(name)) == data) << "the file differs";
        ASSERT_TRUE(waitForAck(uint32_t(data.size())));
    }
}

TEST_F(Receive, OverwriteEmptiesTheFileAndStartsFromZero) {
    policy.existingFile = ExistingFile::Overwrite;
    // The old file holds 9000 bytes, more than the 2000-byte offer, so any leftover tail would
    // show in the final comparison.
    writeBytes(place.downloaded("old.bin"), patternBytes(9000, 3));
    const std::string data = patternBytes(2000);
    offer("old.bin", data.size());
    EXPECT_TRUE(rig->server.lines.empty());
    // Overwrite empties the file as soon as the offer is taken, before any connection, and sends
    // nothing to the server.
    EXPECT_EQ(QFileInfo(place.downloaded("old.bin")).size(), 0);
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.connection().send(data.substr(0, 700)));
    ASSERT_TRUE(waitForAck(700));
    ASSERT_TRUE(peer.connection().send(data.substr(700)));
    ASSERT_TRUE(rig->waitEnded());
    EXPECT_EQ(readBytes(place.downloaded("old.bin")), data);
}

TEST_F(Receive, AskingFillsThePromptAndConnectsOnlyOnAnAnswer) {
    policy.existingFile = ExistingFile::Ask;
    writeBytes(place.downloaded("asked.bin"), std::string(1234, 'x'));
    // The offered name carries a leading ../, yet the prompt must show only asked.bin, matched
    // against the existing 1234-byte file in the download folder.
    offer("../asked.bin", 4000);
    ASSERT_TRUE(rig->view.asked.has_value());
    const DownloadOffer& asked = *rig->view.asked;
    EXPECT_EQ(asked.peerNick, "peer");
    // The record holds the address as the decimal text 2130706433; the prompt must show it in
    // dotted form.
    EXPECT_EQ(asked.peerAddress, "127.0.0.1");
    EXPECT_EQ(asked.fileName, "asked.bin");
    EXPECT_EQ(asked.size, 4000u);
    EXPECT_TRUE(asked.exists);
    EXPECT_EQ(asked.existingSize, 1234u);
    EXPECT_TRUE(asked.existingTime.isValid());
    EXPECT_TRUE(rig->server.lines.empty());
    // A 200 ms accept that times out shows the engine has not connected while the answer is
    // pending.
    EXPECT_FALSE(peer.accept(200)) << "nothing connects while the prompt is open";
}

// Each answer of the prompt over an existing 1,000-byte file of a 3,000-byte offer.
TEST_F(Receive, PromptAnswers) {
    const std::string data = patternBytes(3000);
    enum class Pick { Resume, Overwrite, SaveAs, Decline };
    // Each pass starts over: the 1000-byte partial file is rewritten, a fresh sender listens, and
    // a new rig gets the same record fields offer would set.
    for (Pick pick : {Pick::Resume, Pick::Overwrite, Pick::SaveAs, Pick::Decline}) {
        SCOPED_TRACE(int(pick));
        policy.existingFile = ExistingFile::Ask;
        writeBytes(place.downloaded("p.bin"), data.substr(0, 1000));
        LoopbackServer sender;
        // The fixture's peer stops listening, so only this pass's sender can take the connection.
        peer.stopListening();
        rig = std::make_unique<ReceiveRig>();
        DCCSock& r = rig->record();
        r.kind = "SEND";
        r.argument = "p.bin";
        r.peerAddress = kLoopbackText;
        r.peerPort = std::to_string(sender.port());
        r.sizeText = "3000";
        rig->engine->startReceive(policy);
        ASSERT_TRUE(rig->view.asked.has_value());
        const QString other = place.install.path("elsewhere.bin");
        switch (pick) {
            case Pick::Resume:
                // Answering Resume sends one DCC RESUME line. The engine still needs
                // resumeAccepted before it connects.
                rig->engine->receiveResuming();
                ASSERT_EQ(rig->server.lines.size(), 1u);
                EXPECT_NE(rig->server.lines[0].find("DCC RESUME file.ext "), std::string::npos);
                rig->engine->resumeAccepted();
                break;
            case Pick::Overwrite:
                rig->engine->receiveOverwriting();
                break;
            case Pick::SaveAs:
                // Save-as receives into a file outside the download folder, so p.bin keeps its
                // 1000 bytes.
                rig->engine->receiveAs(other);
                break;
            case Pick::Decline:
                // Declining ends the transfer at once, sends a NOTICE carrying DCC REJECT, never
                // connects and leaves the partial file as it was. The continue skips the transfer
                // checks below.
                rig->engine->decline();
                EXPECT_EQ(rig->view.ended, TransferEnd::Declined);
                EXPECT_EQ(rig->server.lines,
                          std::vector<std::string>{"NOTICE peer :\x01"
                                                   "DCC REJECT SEND p.bin\x01\r\n"})
                    << "the peer is told no";
                EXPECT_FALSE(sender.accept(200));
                EXPECT_EQ(readBytes(place.downloaded("p.bin")), data.substr(0, 1000));
                continue;
        }
        ASSERT_TRUE(sender.accept());
        // Only Resume starts at byte 1000; Overwrite and SaveAs receive all 3000 bytes from zero.
        const size_t from = pick == Pick::Resume ? 1000 : 0;
        ASSERT_TRUE(sender.connection().send(data.substr(from)));
        ASSERT_TRUE(rig->waitEnded());
        EXPECT_EQ(rig->view.ended, TransferEnd::Completed);
        EXPECT_EQ(readBytes(pick == Pick::SaveAs ? other : place.downloaded("p.bin")), data);
        if (pick == Pick::SaveAs) {
            EXPECT_EQ(readBytes(place.downloaded("p.bin")), data.substr(0, 1000));
        }
    }
}

// An offer the user has not said yes to: whatever Resume says, the prompt opens, Resume only
// picks its default answer, and nothing is connected, created or sent until an answer.
TEST_F(Receive, AnOfferNotYetAcceptedTouchesNothing) {
    const std::string data = patternBytes(3000);
    // There are six passes: every Resume setting, each with and without an existing q.bin, all
    // with askFirst set.
    for (ExistingFile resume : {ExistingFile::Resume, ExistingFile::Overwrite, ExistingFile::Ask})
        for (bool exists : {false, true}) {
            SCOPED_TRACE(std::to_string(int(resume)) + (exists ? " existing" : " new"));
            // Removing q.bin first makes the new-file passes start without it, whatever the
            // previous pass left behind.
            QFile::remove(place.downloaded("q.bin"));
            if (exists) writeBytes(place.downloaded("q.bin"), data.substr(0, 1000));
            policy.existingFile = resume;
            policy.askFirst = true;
            LoopbackServer sender;
            peer.stopListening();
            rig = std::make_unique<ReceiveRig>();
            DCCSock& r = rig->record();
            r.kind = "SEND";
            r.argument = "q.bin";
            r.peerAddress = kLoopbackText;
            r.peerPort = std::to_string(sender.port());
            r.sizeText = "3000";
            EXPECT_TRUE(rig->engine->startReceive(policy));
            ASSERT_TRUE(rig->view.asked.has_value());
            // The setting reaches the prompt only as its default answer, through
            // asked->existingFile; it does not decide the outcome by itself.
            EXPECT_EQ(rig->view.asked->existingFile, resume);
            EXPECT_EQ(rig->view.asked->exists, exists);
            EXPECT_TRUE(r.asking);
            EXPECT_FALSE(sender.accept(200)) << "connected before the user said yes";
            // The file exists only when the pass wrote it, and then still holds exactly its 1000
            // bytes.
            EXPECT_EQ(QFileInfo::exists(place.downloaded("q.bin")), exists);
            if (exists) {
                EXPECT_EQ(readBytes(place.downloaded("q.bin")), data.substr(0, 1000));
            }
            EXPECT_TRUE(rig->server.lines.empty());

            // The yes: 받기 for a new name, 이어받기 for an existing one.
            rig->engine->receiveResuming();
            EXPECT_FALSE(rig->record().asking);
            if (exists) {
                ASSERT_EQ(rig->server.lines.size(), 1u);
                rig->engine->resumeAccepted();
            }
            ASSERT_TRUE(sender.accept());
            ASSERT_TRUE(sender.connection().send(data.substr(exists ? 1000 : 0)));
            ASSERT_TRUE(rig->waitEnded());
            EXPECT_EQ(rig->view.ended, TransferEnd::Completed);
            EXPECT_EQ(readBytes(place.downloaded("q.bin")), data);
        }
}

// 받기 was offered for a name no file had; a file of that name arrived while the prompt was open
// (another offer of it, taken first).  The answer does not resume or empty that file: the
// prompt opens again, now for an existing file.
TEST_F(Receive, ReceivingNewAsksAgainWhenTheFileAppearedMeanwhile) {
    // askFirst opens the prompt even though Resume is set. The file appears only after the prompt
    // has recorded that none existed.
    policy.existingFile = ExistingFile::Resume;
    policy.askFirst = true;
    QFile::remove(place.downloaded("n.bin"));
    offer("n.bin", 3000);
    ASSERT_TRUE(rig->view.asked.has_value());
    EXPECT_FALSE(rig->view.asked->exists);
    writeBytes(place.downloaded("n.bin"), "someone else's");

    // Clearing asked means a second prompt shows up as a new value instead of the first one.
    rig->view.asked.reset();
    // receiveNew looks at the disk again. Finding the file now present, it reopens the prompt as
    // for an existing file and neither resumes nor empties it.
    rig->engine->receiveNew();
    ASSERT_TRUE(rig->view.asked.has_value());
    EXPECT_TRUE(rig->view.asked->exists);
    EXPECT_TRUE(rig->record().asking);
    EXPECT_TRUE(rig->server.lines.empty()) << "no RESUME for a file the user never chose";
    EXPECT_FALSE(peer.accept(200));
    EXPECT_EQ(readBytes(place.downloaded("n.bin")), "someone else's");
}

TEST_F(Receive, PeerSendingPastItsSizeGetsOnlyTheAnnouncedBytesWritten) {
    policy.existingFile = ExistingFile::Overwrite;
    const std::string data = patternBytes(4000);
    // Here 2500 bytes are announced and 4000 are sent. Everything past 2500 is dropped, and both
    // the last acknowledgement and the last progress report stop at 2500.
    offer("over.bin", 2500);
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.connection().send(data));
    ASSERT_TRUE(rig->waitEnded());
    EXPECT_EQ(*rig->view.ended, TransferEnd::Completed);
    EXPECT_EQ(readBytes(place.downloaded("over.bin")), data.substr(0, 2500));
    ASSERT_TRUE(waitForAck(2500));
    EXPECT_EQ(rig->view.progress.back(), (std::pair<uint64_t, uint64_t>{2500, 2500}));
}

TEST_F(Receive, EmptyFileCompletesAsSoonAsThePeerConnects) {
    policy.existingFile = ExistingFile::Overwrite;
    // With a size of 0 there is nothing to wait for: the file is created empty and the transfer
    // completes on connection, with no data sent.
    offer("empty.bin", 0);
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(rig->waitEnded());
    EXPECT_EQ(*rig->view.ended, TransferEnd::Completed);
    EXPECT_TRUE(QFileInfo::exists(place.downloaded("empty.bin")));
    EXPECT_EQ(QFileInfo(place.downloaded("empty.bin")).size(), 0);
}

TEST_F(Receive, OfferAbove4GiBCountsIn64BitsAndAcknowledgesModulo2To32) {
    policy.existingFile = ExistingFile::Resume;
    // The announced size is 5 GiB + 100 = 5368709220 bytes. The last acknowledgement is that size
    // modulo 2^32, 5368709220 - 4294967296 = 1073741924.
    const uint64_t announced = (uint64_t(5) << 30) + 100;
    // A sparse file already holds all but the last 100 bytes.
    {
        QFile f(place.downloaded("huge.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(announced - 100)));
    }
    offer("huge.bin", announced);
    ASSERT_EQ(rig->server.lines.size(), 1u);
    // The RESUME line must end with the full 64-bit position 5368709120, a value that does not fit
    // in 32 bits.
    EXPECT_NE(rig->server.lines[0].find(" " + std::to_string(announced - 100) + "\x01"),
              std::string::npos)
        << rig->server.lines[0];
    rig->engine->resumeAccepted();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.connection().send(std::string(100, 'z')));
    ASSERT_TRUE(rig->waitEnded());
    EXPECT_EQ(*rig->view.ended, TransferEnd::Completed);
    ASSERT_TRUE(waitForAck(uint32_t(announced)));
    // The file must reach the full 64-bit size, which shows the write position was not cut to 32
    // bits.
    EXPECT_EQ(QFileInfo(place.downloaded("huge.bin")).size(), qint64(announced));
}

TEST_F(Receive, FailingWriteEndsWithABoxNamingTheFileAndAcknowledgesNothing) {
    policy.existingFile = ExistingFile::Ask;
    offer("full.bin", 100000);
    // Answering the prompt with /dev/full gives a target that opens but fails on every write.
    rig->engine->receiveAs(QStringLiteral("/dev/full"));
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.connection().send(patternBytes(50000)));
    ASSERT_TRUE(rig->waitEnded());
    EXPECT_EQ(*rig->view.ended, TransferEnd::Failed);
    ASSERT_EQ(rig->view.problems.size(), 1u);
    EXPECT_NE(rig->view.problems[0].text.find("/dev/full"), std::string::npos);
    EXPECT_EQ(rig->view.problems[0].caption, cp949::fromUtf8("DCC 파일전송 에러"));
    // Waiting for the close before reading makes sure any acknowledgement sent before it has
    // arrived.
    peer.connection().waitForClose();
    EXPECT_TRUE(acks().empty()) << "bytes that never reached the disk were acknowledged";
}

// Setups that cannot receive: each ends with a box instead of a silent close.
TEST_F(Receive, UnusableTargetsEndWithABox) {
    policy.existingFile = ExistingFile::Overwrite;
    // The download folder does not exist, so the offer fails at once, before any connection, with
    // a box naming the folder.
    policy.downloadDir = place.install.path("gone").toStdString() + "/";
    offer("x.bin", 10);
    EXPECT_EQ(rig->view.ended, TransferEnd::Failed);
    ASSERT_EQ(rig->view.problems.size(), 1u);
    EXPECT_NE(rig->view.problems[0].text.find("gone"), std::string::npos);

    // A folder standing where the file would go cannot be opened as the file.
    policy.downloadDir = place.downloads.toStdString() + "/";
    QDir(place.downloads).mkdir("taken");
    // Calling offer again replaces the rig, so problems holds only this offer's box.
    offer("taken", 10);
    EXPECT_EQ(rig->view.ended, TransferEnd::Failed);
    ASSERT_EQ(rig->view.problems.size(), 1u);
    EXPECT_NE(rig->view.problems[0].text.find("taken"), std::string::npos);
}

TEST_F(Receive, DisconnectBeforeTheEndKeepsWhatArrived) {
    policy.existingFile = ExistingFile::Overwrite;
    const std::string data = patternBytes(6000);
    offer("cut.bin", data.size());
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.connection().send(data.substr(0, 2000)));
    // Waiting for the 2000 total means those bytes were written before the peer closes.
    ASSERT_TRUE(waitForAck(2000));
    peer.connection().close();
    ASSERT_TRUE(rig->waitEnded());
    // An early close ends as Disconnected, not Failed, and the 2000 bytes received stay in the
    // file.
    EXPECT_EQ(*rig->view.ended, TransferEnd::Disconnected);
    EXPECT_EQ(rig->view.states.back(), TransferState::Disconnected);
    EXPECT_EQ(readBytes(place.downloaded("cut.bin")), data.substr(0, 2000));
}

TEST_F(Receive, WaitingTimesOutAfter31Ticks) {
    struct Case {
        ExistingFile existingFile;
        bool existing;  // resuming an existing file waits for an ACCEPT that never comes
    };
    // Two setups wait without the transfer starting: an existing file under Resume and a new file
    // under Ask. Both must run out on the same count.
    for (const Case c : {Case{ExistingFile::Resume, true}, Case{ExistingFile::Ask, false}}) {
        SCOPED_TRACE(int(c.existingFile));
        policy.existingFile = c.existingFile;
        if (c.existing) writeBytes(place.downloaded("slow.bin"), "abc");
        offer("slow.bin", 100);
        ASSERT_FALSE(rig->view.ended);
        // Thirty ticks with the timer still running leave the transfer open; the thirty-first ends
        // it as TimedOut.
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(rig->tick(TransferTimer::TimeOut));
        EXPECT_FALSE(rig->view.ended) << "gave up after 30 ticks";
        ASSERT_TRUE(rig->tick(TransferTimer::TimeOut));
        EXPECT_EQ(rig->view.ended, TransferEnd::TimedOut);
        EXPECT_FALSE(rig->record().asking) << "an unanswered prompt keeps no place";
        if (!c.existing) {
            EXPECT_TRUE(rig->server.lines.empty()) << "a time-out tells the peer nothing";
        }
        EXPECT_FALSE(rig->tick(TransferTimer::TimeOut)) << "the time-out stops with the transfer";
        // Destroying the rig and removing slow.bin lets the second setup start with no engine and
        // no file.
        rig.reset();
        QFile::remove(place.downloaded("slow.bin"));
    }
}

TEST_F(Receive, ConnectingStopsTheTimeOutAndRateTicksAlternate) {
    policy.existingFile = ExistingFile::Overwrite;
    offer("rate.bin", 1000000);
    // The time-out runs while the engine waits to connect and stops once the connection is made.
    ASSERT_TRUE(rig->tick(TransferTimer::TimeOut));
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig->view.shownName.empty(); }, kWaitMs));
    EXPECT_FALSE(rig->tick(TransferTimer::TimeOut));

    // Rate ticks take turns: this one only records the base count, so no rate is shown yet.
    ASSERT_TRUE(rig->tick(TransferTimer::Rate));  // the base sample
    EXPECT_TRUE(rig->view.rates.empty());
    ASSERT_TRUE(peer.connection().send(patternBytes(1500)));
    ASSERT_TRUE(waitForAck(1500));
    ASSERT_TRUE(rig->tick(TransferTimer::Rate));
    ASSERT_EQ(rig->view.rates.size(), 1u);
    // 1500 bytes between the base sample and this report show as 750 per second, so a report
    // divides its bytes by two.
    EXPECT_EQ(rig->view.rates[0].first, "750" + cp949::fromUtf8("Byte/초"));
    // (1000000 / 750) - (1500 / 750) = 1333 - 2 seconds
    EXPECT_EQ(rig->view.rates[0].second,
              "22" + cp949::fromUtf8("분") + "11" + cp949::fromUtf8("초 남음"));
    // A stalled interval empties both labels.
    ASSERT_TRUE(rig->tick(TransferTimer::Rate));
    ASSERT_TRUE(rig->tick(TransferTimer::Rate));
    ASSERT_EQ(rig->view.rates.size(), 2u);
    EXPECT_EQ(rig->view.rates[1], (std::pair<std::string, std::string>{"", ""}));
}

TEST_F(Receive, DestroyingTheEngineRemovesItsRecordAndNoOther) {
    policy.existingFile = ExistingFile::Ask;
    offer("r.bin", 10);
    ASSERT_NE(rig->connections.findById(7), nullptr);
    // Destroying the engine must remove record 7 from the list it was built with.
    rig->engine.reset();
    EXPECT_EQ(rig->connections.findById(7), nullptr);

    // A new server connection numbers its records from 0 again: a later record with our id
    // belongs to someone else.
    offer("r.bin", 10);
    // The engine's own record is removed and another with the same id 7 is added; destroying the
    // engine must leave that one in place.
    rig->connections.remove(&rig->record());
    DCCSock& stranger = rig->connections.add(7);
    stranger.kind = "CHAT";
    rig->engine.reset();
    EXPECT_EQ(rig->connections.findById(7), &stranger);
}

}  // namespace
