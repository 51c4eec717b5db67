// A peer's offer through the offer handling into the real windows: nothing connects and no file
// is created before the user's yes, given with the mouse on the chat prompt or the download
// prompt; a no goes back to the peer as DCC REJECT; auto-accept brings back offers that open
// at once.  The peer is a loopback listener that must see no connection until the yes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <functional>

#include "core/channel/LineStore.h"
#include "core/dcc/DccOffers.h"
#include "core/dcc/transfer_fixture.h"
#include "core/irc/IgnoreList.h"
#include "support/LoopbackServer.h"
#include "support/PosixStream.h"
#include "support/RecordingPrompter.h"
#include "ui/dcc/DccTransferWindows.h"
#include "ui/dcc/DccWindows.h"
#include "ui/dcc/TDCCChatAskForm.h"
#include "ui/dcc/TDCCChatForm.h"
#include "ui/dcc/TDCCHowToForm.h"
#include "ui/dcc/TDCCSendForm.h"

namespace quib::test {
namespace {

constexpr int kNoConnectionMs = 200;

struct OfferPrompts : ::testing::Test {
    TransferPlace place;
    RecordingIrcServer server{"me", kLoopback};
    DccConnectionList records;
    RecordingPrompter prompter;
    LineStore statusLog;
    int32_t nextId = 0;
    std::shared_ptr<ManualClock::State> promptClock;  // the newest chat prompt's
    std::unique_ptr<DccWindows> windows;
    std::unique_ptr<DccOffers> offers;
    LoopbackServer peer;

    OfferPrompts() {
        place.setResume(0);  // the connect dialog's default: resume or create without asking
        windows = std::make_unique<DccWindows>(server, records, prompter);
        windows->enableTransfers(place.install.paths(), statusLog);
        windows->setPromptClocks([this] {
            promptClock = std::make_shared<ManualClock::State>();
            return std::make_unique<ManualClock>(promptClock);
        });
        offers = std::make_unique<DccOffers>(
            DccOfferContext{server, records, [this] { return nextId++; }, statusLog}, *windows);
    }
    ~OfferPrompts() override {
        offers.reset();
        windows.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void chatFrom(const std::string& nick, uint16_t port) {
        offers->OnDccChatOffer(nick, "DCC CHAT chat 2130706433 " + std::to_string(port));
    }
    void fileFrom(const std::string& nick, const std::string& name, uint16_t port) {
        offers->OnDccSendOffer(nick,
                               "DCC SEND " + name + " 2130706433 " + std::to_string(port) + " 100");
    }
    TDCCChatAskForm* onlyPrompt() {
        const auto prompts = windows->chatPrompts();
        return prompts.size() == 1 ? prompts.front() : nullptr;
    }
    bool recordsGone() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return records.empty();
    }
    void click(QWidget* window, const char* name) {
        auto* widget = window->findChild<QAbstractButton*>(name);
        ASSERT_NE(widget, nullptr) << name;
        ASSERT_TRUE(widget->isVisible()) << name;
        // A check box takes clicks on its box and text only, not on the rest of its row.
        QPoint at = widget->rect().center();
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            QStyleOptionButton option;
            option.initFrom(box);
            at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
        }
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    }
};

TEST_F(OfferPrompts, AChatOfferAsksAndConnectsOnlyWhenAccepted) {
    chatFrom("bob", peer.port());
    QPointer<TDCCChatAskForm> prompt = onlyPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->objectName(), "DCCChatAskForm");
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_FALSE(prompt->isModal());
    EXPECT_EQ(prompt->findChild<QLabel*>("Label1")->text(),
              QStringLiteral("bob님이 1:1 대화를 요청합니다 (127.0.0.1:%1)").arg(peer.port()));
    auto* accept = prompt->findChild<QPushButton*>("AcceptChat");
    EXPECT_EQ(accept->text(), "수락");
    EXPECT_TRUE(accept->isDefault());
    EXPECT_EQ(prompt->findChild<QPushButton*>("DeclineChat")->text(), "거절");
    EXPECT_EQ(prompt->findChild<QPushButton*>("Button1")->text(),
              "1분동안 이사람이 보내는 DCC 요청을 무시함.");
    EXPECT_EQ(prompt->findChild<QCheckBox*>("CheckBox1")->text(), "평-_-생 무시");
    EXPECT_TRUE(windows->chatWindows().empty());
    EXPECT_FALSE(peer.accept(kNoConnectionMs)) << "connected before the user said yes";
    ASSERT_EQ(records.matching([](const DCCSock& r) { return r.asking; }).size(), 1u);

    click(prompt, "AcceptChat");
    ASSERT_EQ(windows->chatWindows().size(), 1u);
    ASSERT_TRUE(peer.accept());
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompt.isNull(); }, kWaitMs));
    EXPECT_TRUE(windows->chatPrompts().empty());
    EXPECT_TRUE(records.matching([](const DCCSock& r) { return r.asking; }).empty());
    EXPECT_TRUE(server.lines.empty());
    EXPECT_TRUE(statusLog.lineCount() == 0);
}

// A passive offer's address is a placeholder (irssi writes 1.1.1.1; here 127.1.1.1): its prompts
// say that the peer will connect to us and never show that address.
TEST_F(OfferPrompts, APassiveOffersPromptSaysThePeerConnectsToUs) {
    offers->OnDccChatOffer("bob", "DCC CHAT chat 2130772225 0 77");
    TDCCChatAskForm* chatPrompt = onlyPrompt();
    ASSERT_NE(chatPrompt, nullptr);
    offers->OnDccSendOffer("carol", "DCC SEND f.bin 2130772225 0 100 78");
    auto* window = qobject_cast<TDCCSendForm*>(records.findById(nextId - 1)->sendWindow);
    ASSERT_TRUE(window && window->howToForm());
    const std::pair<QLabel*, QString> shown[] = {
        {chatPrompt->findChild<QLabel*>("Label1"),
         QStringLiteral("bob님이 1:1 대화를 요청합니다 (수동 DCC: 상대방이 이쪽으로 접속합니다)")},
        {window->howToForm()->findChild<QLabel*>("Label4"),
         QStringLiteral("수동 DCC: 상대방이 이쪽으로 접속합니다")},
    };
    for (const auto& [label, text] : shown) {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), text);
        EXPECT_FALSE(label->text().contains(QStringLiteral("127.1.1.1")));
    }
}

// Every way of not accepting: the peer hears no (except from a time-out), nothing connects,
// the record goes; the minute's ignore drops the nick's next offer.
TEST_F(OfferPrompts, AChatPromptNotAccepted) {
    enum class How { Decline, IgnoreForAMinute, CloseBox, Escape, TimeOut };
    const struct {
        How how;
        const char* what;
        bool toldNo;
        bool nextIgnored;
    } cases[] = {
        {How::Decline, "거절", true, false},       {How::IgnoreForAMinute, "1분 무시", true, true},
        {How::CloseBox, "close box", true, false}, {How::Escape, "Escape", true, false},
        {How::TimeOut, "31 ticks", false, false},
    };
    int nick = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.lines.clear();
        statusLog.clear();
        const std::string from = "bob" + std::to_string(nick++);
        chatFrom(from, peer.port());
        QPointer<TDCCChatAskForm> prompt = onlyPrompt();
        ASSERT_TRUE(prompt);
        switch (c.how) {
            case How::Decline:
                click(prompt, "DeclineChat");
                break;
            case How::IgnoreForAMinute:
                click(prompt, "Button1");
                break;
            case How::CloseBox:
                prompt->close();
                break;
            case How::Escape:
                QTest::keyClick(prompt, Qt::Key_Escape);
                break;
            case How::TimeOut:
                for (int i = 0; i < 30; ++i) promptClock->tick(TransferTimer::TimeOut);
                EXPECT_TRUE(prompt && prompt->isVisible()) << "gave up after 30 ticks";
                promptClock->tick(TransferTimer::TimeOut);
                EXPECT_FALSE(promptClock->running[int(TransferTimer::TimeOut)]);
                break;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompt.isNull(); }, kWaitMs));
        EXPECT_TRUE(recordsGone());
        EXPECT_TRUE(windows->chatWindows().empty());
        EXPECT_EQ(server.lines, c.toldNo ? std::vector<std::string>{"NOTICE " + from +
                                                                    " :\x01"
                                                                    "DCC REJECT CHAT chat\x01\r\n"}
                                         : std::vector<std::string>{});
        EXPECT_FALSE(peer.accept(kNoConnectionMs));

        chatFrom(from, peer.port());
        EXPECT_EQ(windows->chatPrompts().empty(), c.nextIgnored);
        EXPECT_EQ(statusLog.lineCount(), c.nextIgnored ? 1 : 0);
        if (TDCCChatAskForm* again = onlyPrompt()) {
            again->dismiss();
            records.clear();
        }
    }
}

TEST_F(OfferPrompts, IgnoringForEverIsKeptAndDropsLaterOffers) {
    chatFrom("pest", peer.port());
    TDCCChatAskForm* prompt = onlyPrompt();
    ASSERT_NE(prompt, nullptr);
    click(prompt, "CheckBox1");
    EXPECT_TRUE(IgnoreList(place.install.paths()).ignoredForever("PEST"));
    click(prompt, "DeclineChat");
    ASSERT_TRUE(recordsGone());

    chatFrom("Pest", peer.port());
    fileFrom("pest", "f.bin", peer.port());
    EXPECT_TRUE(windows->chatPrompts().empty());
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(statusLog.lineCount(), 2);
    EXPECT_FALSE(peer.accept(kNoConnectionMs));
}

// With Resume 0 a file used to be created and fetched without a question; now it waits for 받기.
TEST_F(OfferPrompts, AFileOfferAsksBeforeConnectingOrCreating) {
    fileFrom("bob", "new.bin", peer.port());
    ASSERT_EQ(records.matching([](const DCCSock& r) { return r.asking; }).size(), 1u);
    auto* window = qobject_cast<TDCCSendForm*>(records.findById(0)->sendWindow);
    ASSERT_NE(window, nullptr);
    TDCCHowToForm* prompt = window->howToForm();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_FALSE(peer.accept(kNoConnectionMs)) << "connected before the user said yes";
    EXPECT_FALSE(QFileInfo::exists(place.downloaded("new.bin")));

    click(prompt, "Receive");
    ASSERT_TRUE(peer.accept());
    EXPECT_TRUE(QFileInfo::exists(place.downloaded("new.bin")));
    EXPECT_TRUE(records.matching([](const DCCSock& r) { return r.asking; }).empty());
    ASSERT_TRUE(peer.connection().send(patternBytes(100)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recordsGone(); }, kWaitMs));
    EXPECT_EQ(readBytes(place.downloaded("new.bin")), patternBytes(100));
}

// A peer on a UTF-8 network names its file in UTF-8: the prompt, the transfer window, the
// status lines and the file on disk all carry the name as it reads, not its bytes taken for
// CP949, also with a character CP949 lacks.
TEST_F(OfferPrompts, AFileNamedInUtf8IsShownAndSavedUnderThatName) {
    const QString name = QStringLiteral("받을파일🙂.bin");
    offers->OnDccSendOffer("eve", "DCC SEND " + name.toStdString() + " 2130706433 80 100");
    ASSERT_GT(statusLog.lineCount(), 0);
    const QString refused = statusLog.text(statusLog.lineCount() - 1);
    EXPECT_TRUE(refused.startsWith("DCC SEND " + name + " 요청을 받지 않았습니다: eve"))
        << refused.toStdString();

    fileFrom("bob", name.toStdString(), peer.port());
    auto* window = qobject_cast<TDCCSendForm*>(records.findById(0)->sendWindow);
    ASSERT_NE(window, nullptr);
    TDCCHowToForm* prompt = window->howToForm();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->windowTitle().endsWith(": " + name)) << prompt->windowTitle().toStdString();
    EXPECT_EQ(prompt->findChild<QLabel*>("NewName")->text(), "파일이름: " + name);

    click(prompt, "Receive");
    ASSERT_TRUE(peer.accept());
    auto* shownName = window->findChild<QLabel*>("LabelFileName");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownName->text() == name; }, kWaitMs))
        << shownName->text().toStdString();
    ASSERT_TRUE(peer.connection().send(patternBytes(100)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recordsGone(); }, kWaitMs));
    EXPECT_EQ(readBytes(place.downloaded(name)), patternBytes(100));
    EXPECT_EQ(QDir(place.downloads).entryList(QDir::Files), QStringList{name});
    const QString told = statusLog.text(statusLog.lineCount() - 1);
    EXPECT_TRUE(told.startsWith("*** 전송 완료: " + name)) << told.toStdString();
}

// DccAutoAccept: offers connect at once as they did before, Resume deciding for files; an
// ignored nick is still dropped.
TEST_F(OfferPrompts, AutoAcceptOpensOffersAtOnce) {
    IniFile(place.install.paths().settingsIni()).writeBool("MyInfo", "DccAutoAccept", true);
    chatFrom("bob", peer.port());
    EXPECT_TRUE(windows->chatPrompts().empty());
    ASSERT_EQ(windows->chatWindows().size(), 1u);
    ASSERT_TRUE(peer.accept());

    LoopbackServer sender;
    fileFrom("carol", "auto.bin", sender.port());
    ASSERT_TRUE(sender.accept());
    EXPECT_TRUE(QFileInfo::exists(place.downloaded("auto.bin")));
    const DCCSock* file = records.findById(1);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(qobject_cast<TDCCSendForm*>(file->sendWindow)->howToForm(), nullptr);

    // Resume 2 still asks about an existing file.
    place.setResume(2);
    writeBytes(place.downloaded("have.bin"), "12");
    LoopbackServer third;
    fileFrom("dave", "have.bin", third.port());
    const DCCSock* asked = records.findById(2);
    ASSERT_NE(asked, nullptr);
    EXPECT_NE(qobject_cast<TDCCSendForm*>(asked->sendWindow)->howToForm(), nullptr);
    EXPECT_FALSE(third.accept(kNoConnectionMs));

    // The program's one list (read from settings.ini once, when the program starts).
    windows->transferWindows()->ignoreList().setIgnoredForever("eve", true);
    LoopbackServer fourth;
    chatFrom("eve", fourth.port());
    fileFrom("eve", "x.bin", fourth.port());
    EXPECT_EQ(windows->chatWindows().size(), 1u);
    EXPECT_EQ(statusLog.lineCount(), 2);
    EXPECT_FALSE(fourth.accept(kNoConnectionMs));
}

// Taking offers at once never empties a file that is already there: with Resume 1 (overwrite)
// that offer gets the download prompt.  And no offer, asked about or not, is stored over the
// program's own files when downloads go to its folder: it is refused with a line.
TEST_F(OfferPrompts, NoOfferEmptiesAFileUnaskedOrLandsOnTheProgramsOwnFiles) {
    const auto all = [&] { return records.matching([](const DCCSock&) { return true; }).size(); };
    IniFile(place.install.paths().settingsIni()).writeBool("MyInfo", "DccAutoAccept", true);
    place.setResume(1);
    writeBytes(place.downloaded("have.bin"), "12");
    fileFrom("dave", "have.bin", peer.port());
    const DCCSock* asked = records.findById(0);
    ASSERT_NE(asked, nullptr);
    EXPECT_NE(qobject_cast<TDCCSendForm*>(asked->sendWindow)->howToForm(), nullptr);
    EXPECT_FALSE(peer.accept(kNoConnectionMs));
    EXPECT_EQ(readBytes(place.downloaded("have.bin")), "12");

    const QString folder = place.install.paths().folder();
    place.setDownloadFolder(folder.toStdString());
    const QString settings = place.install.paths().settingsIni();
    for (bool autoAccept : {true, false}) {
        IniFile(settings).writeBool("MyInfo", "DccAutoAccept", autoAccept);
        const std::string before = readBytes(settings);
        const int64_t lines = statusLog.lineCount();
        for (const char* name :
             {"settings.ini", "certs.ini", "SERVERS.INI", "sasl-password.secret"})
            fileFrom("eve", name, peer.port());
        EXPECT_EQ(statusLog.lineCount(), lines + 4);
        EXPECT_TRUE(statusLog.text(statusLog.lineCount() - 1).contains("이 프로그램이 쓰는 파일"))
            << statusLog.text(statusLog.lineCount() - 1).toStdString();
        EXPECT_EQ(all(), 1u) << "only dave's prompt";
        EXPECT_EQ(readBytes(settings), before);
    }
    EXPECT_FALSE(QFileInfo::exists(folder + "/certs.ini"));
    EXPECT_FALSE(peer.accept(kNoConnectionMs));

    // Any other name in that folder is an offer like any other.
    fileFrom("eve", "photo.jpg", peer.port());
    EXPECT_EQ(all(), 2u);
}

// Ten prompts at once; the eleventh offer is refused with a line until one of them closes.
TEST_F(OfferPrompts, TenPromptsAtOnce) {
    for (int i = 0; i < 10; ++i) chatFrom("n" + std::to_string(i), peer.port());
    ASSERT_EQ(windows->chatPrompts().size(), 10u);
    chatFrom("late", peer.port());
    fileFrom("late", "late.bin", peer.port());
    EXPECT_EQ(windows->chatPrompts().size(), 10u);
    EXPECT_EQ(statusLog.lineCount(), 2);
    EXPECT_EQ(records.matching([](const DCCSock&) { return true; }).size(), 10u);

    click(windows->chatPrompts().front(), "DeclineChat");
    chatFrom("late", peer.port());
    EXPECT_EQ(windows->chatPrompts().size(), 10u);
    EXPECT_EQ(statusLog.lineCount(), 2);
    EXPECT_FALSE(peer.accept(kNoConnectionMs));
}

// Our file offer to bob is resumed by bob only, on the port it listens on, and within the file:
// a stranger's resume, one for another port or one past the end gets no answer and leaves the
// offer waiting for bob, who then gets the rest of the file from where he asked.
TEST_F(OfferPrompts, OnlyItsPeerResumesOurFileOfferOnItsPortWithinTheFile) {
    const QString path = place.install.path("up.bin");
    const std::string data = patternBytes(100);
    writeBytes(path, data);
    DCCSock& ours = records.add(nextId++);
    ours.kind = "SSND";
    ours.peerNick = "bob";
    ours.localPath = path.toStdString();
    ASSERT_TRUE(windows->openTransfer(ours));
    const uint16_t port = qobject_cast<TDCCSendForm*>(ours.sendWindow)->sender()->listenPort();
    const std::string at = " " + std::to_string(port) + " ";
    server.lines.clear();

    offers->OnDccResume("mallory", "DCC RESUME file.ext" + at + "99999999999");
    offers->OnDccResume("mallory", "DCC RESUME file.ext" + at + "40");
    offers->OnDccResume("bob", "DCC RESUME file.ext " + std::to_string(port + 1) + " 40");
    offers->OnDccResume("bob", "DCC RESUME file.ext" + at + "101");
    EXPECT_TRUE(server.lines.empty());

    offers->OnDccResume("BOB", "DCC RESUME file.ext" + at + "40");
    EXPECT_EQ(server.lines, std::vector<std::string>{"PRIVMSG BOB :\x01"
                                                     "DCC ACCEPT file.ext" +
                                                     at + "40\x01\r\n"});
    PosixStream bob;
    ASSERT_TRUE(bob.connectTo(port));
    ASSERT_TRUE(bob.waitUntil([&] { return bob.received().size() >= 60; }, kWaitMs));
    EXPECT_TRUE(bob.received() == data.substr(40)) << "the rest of the file, from 40";
}

// While the download prompt is open nothing of ours waits for a DCC ACCEPT: an early one,
// from anyone, changes nothing.  Once 이어받기 sent our DCC RESUME, only the offering nick's
// ACCEPT connects, and the rest of the file arrives.
TEST_F(OfferPrompts, AnAcceptCountsOnlyAfterOurResumeAndFromTheOfferingNick) {
    const std::string data = patternBytes(100);
    writeBytes(place.downloaded("part.bin"), data.substr(0, 30));
    fileFrom("bob", "part.bin", peer.port());
    auto* window = qobject_cast<TDCCSendForm*>(records.findById(0)->sendWindow);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->howToForm(), nullptr);
    const std::string at = " " + std::to_string(peer.port()) + " ";
    offers->OnDccAccept("mallory", "DCC ACCEPT file.ext" + at + "0");
    offers->OnDccAccept("bob", "DCC ACCEPT file.ext" + at + "0");
    EXPECT_TRUE(server.lines.empty());

    click(window->howToForm(), "Resume");
    EXPECT_EQ(server.lines, std::vector<std::string>{"PRIVMSG bob :\x01"
                                                     "DCC RESUME file.ext" +
                                                     at + "30\x01\r\n"});
    offers->OnDccAccept("mallory", "DCC ACCEPT file.ext" + at + "30");
    EXPECT_FALSE(peer.accept(kNoConnectionMs)) << "connected on a stranger's accept";
    offers->OnDccAccept("Bob", "DCC ACCEPT file.ext" + at + "30");
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.connection().send(data.substr(30)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recordsGone(); }, kWaitMs));
    EXPECT_EQ(readBytes(place.downloaded("part.bin")), data);
}

// An offer's peer changes nick while its prompt is open: whatever the answer sends goes to the
// new nick (the passive offers' address, port and token above all), and a resume is accepted
// from the new nick.
TEST_F(OfferPrompts, WhatAnAnswerSendsFollowsThePeersNewNick) {
    writeBytes(place.downloaded("part.bin"), patternBytes(30));
    const std::string port = std::to_string(peer.port());
    const struct {
        const char* what;
        std::function<void()> offer;  // from "bob"
        std::function<void()> answer;
        std::string wantSent;  // what the line to the new nick starts with
    } cases[] = {
        {"passive chat, 수락",
         [&] { offers->OnDccChatOffer("bob", "DCC CHAT chat 2130706433 0 77"); },
         [&] { click(onlyPrompt(), "AcceptChat"); },
         "PRIVMSG bobby :\x01"
         "DCC CHAT chat 2130706433 "},
        {"chat, 거절", [&] { chatFrom("bob", peer.port()); },
         [&] { click(onlyPrompt(), "DeclineChat"); },
         "NOTICE bobby :\x01"
         "DCC REJECT CHAT chat\x01"},
        {"passive file, 받기",
         [&] { offers->OnDccSendOffer("bob", "DCC SEND new.bin 2130706433 0 100 78"); },
         [&] {
             auto* window = qobject_cast<TDCCSendForm*>(records.findById(nextId - 1)->sendWindow);
             click(window->howToForm(), "Receive");
         },
         "PRIVMSG bobby :\x01"
         "DCC SEND new.bin 2130706433 "},
        {"file, 이어받기", [&] { fileFrom("bob", "part.bin", peer.port()); },
         [&] {
             auto* window = qobject_cast<TDCCSendForm*>(records.findById(nextId - 1)->sendWindow);
             click(window->howToForm(), "Resume");
         },
         "PRIVMSG bobby :\x01"
         "DCC RESUME file.ext " +
             port + " 30\x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.lines.clear();
        c.offer();
        offers->OnPeerNickChange("BOB", "bobby");
        c.answer();
        ASSERT_EQ(server.lines.size(), 1u);
        EXPECT_EQ(server.lines.front().substr(0, c.wantSent.size()), c.wantSent)
            << server.lines.front();
        if (std::string(c.what) == "passive chat, 수락") {
            EXPECT_TRUE(server.lines.front().ends_with(" 77\x01\r\n")) << server.lines.front();
        }
        offers->OnPeerNickChange("bobby", "bob");  // the next case starts from bob again
    }
    // The resume goes on with the peer under its latest nick.
    offers->OnDccAccept("bob", "DCC ACCEPT file.ext " + port + " 30");
    ASSERT_TRUE(peer.accept());
}

// A peer that leaves the server while its prompt is open ends that offer with a line: the
// answer, given after someone else took the nick, sends nothing to anyone.  A chat already
// connected goes on.
TEST_F(OfferPrompts, APeerLeavingEndsItsOpenPromptsOnly) {
    chatFrom("dave", peer.port());
    click(onlyPrompt(), "AcceptChat");
    ASSERT_TRUE(peer.accept());
    QPointer<TDCCChatForm> connected = windows->chatWindows().front();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return connected->chat().state() == DccChat::State::Connected; }, kWaitMs));

    offers->OnDccChatOffer("bob", "DCC CHAT chat 2130706433 0 77");
    QPointer<TDCCChatAskForm> chatPrompt = onlyPrompt();
    offers->OnDccSendOffer("carol", "DCC SEND f.bin 2130706433 0 100 78");
    auto* window = qobject_cast<TDCCSendForm*>(records.findById(nextId - 1)->sendWindow);
    ASSERT_TRUE(chatPrompt && window && window->howToForm());
    QPointer<TDCCHowToForm> filePrompt = window->howToForm();
    server.lines.clear();

    for (const char* nick : {"BOB", "carol", "dave", "zed"}) offers->OnPeerQuit(nick);
    offers->OnPeerNickChange("mallory", "bob");
    offers->OnPeerNickChange("eve", "carol");
    if (chatPrompt) chatPrompt->findChild<QPushButton*>("AcceptChat")->click();
    if (filePrompt) filePrompt->findChild<QPushButton*>("Receive")->click();

    EXPECT_TRUE(server.lines.empty()) << server.lines.front();
    EXPECT_TRUE(windows->chatPrompts().empty());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return chatPrompt.isNull() && filePrompt.isNull(); }, kWaitMs));
    EXPECT_FALSE(QFileInfo::exists(place.downloaded("f.bin")));
    ASSERT_EQ(statusLog.lineCount(), 2);
    EXPECT_EQ(statusLog.text(0), "DCC CHAT 요청이 끝났습니다: bob 님이 서버를 떠났습니다.");
    EXPECT_EQ(statusLog.text(1), "DCC SEND f.bin 요청이 끝났습니다: carol 님이 서버를 떠났습니다.");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return records.matching([](const DCCSock&) { return true; }).size() == 1u; },
        kWaitMs));
    ASSERT_EQ(windows->chatWindows().size(), 1u);
    EXPECT_EQ(connected->chat().state(), DccChat::State::Connected);
}

// The peer's DCC REJECT of our chat offer: no longer listening, the window stays with a line.
TEST_F(OfferPrompts, AReceivedRejectEndsOurChatOffer) {
    DCCSock& ours = records.add(nextId++);
    ours.kind = "SCHT";
    ours.argument = "chat";
    ours.peerNick = "bob";
    ASSERT_TRUE(windows->openChat(ours));
    QPointer<TDCCChatForm> chat = windows->chatWindows().front();
    ASSERT_EQ(chat->chat().state(), DccChat::State::Listening);
    const uint16_t port = chat->chat().listenPort();

    offers->OnDccReject("BOB", "DCC REJECT CHAT chat");
    EXPECT_EQ(chat->chat().state(), DccChat::State::Ended);
    LineStore& conversation = chat->chat().conversation();
    ASSERT_GT(conversation.lineCount(), 0);
    EXPECT_EQ(conversation.text(conversation.lineCount() - 1), "상대가 1:1 대화를 거절했습니다.");
    EXPECT_TRUE(chat->isVisible());
    EXPECT_FALSE(chat->findChild<QLineEdit*>("CommandLine")->isEnabled());
    PosixStream late;
    EXPECT_FALSE(late.connectTo(port)) << "still listening";
}

}  // namespace
}  // namespace quib::test
