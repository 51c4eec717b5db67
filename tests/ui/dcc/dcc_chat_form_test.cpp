// The chat window over a peer's offer: what it sends when Enter is pressed, what it shows, and
// how it ends.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "core/channel/LineStore.h"
#include "core/dcc/DccConnectionList.h"
#include "core/platform/Cp949.h"
#include "support/ConnectedMainForm.h"
#include "support/LoopbackServer.h"
#include "support/MainSockHarness.h"
#include "ui/channel/OutputView.h"
#include "ui/dcc/DccWindows.h"
#include "ui/dcc/TDCCChatForm.h"

namespace quib::test {
namespace {

// Reads the conversation store by index, from 0 to lineCount() - 1.
QStringList shown(TDCCChatForm& form) {
    QStringList out;
    LineStore& store = form.chat().conversation();
    for (int64_t i = 0; i < store.lineCount(); ++i) out << store.text(i);
    return out;
}

// bob's offer of a chat at the loopback peer, as a record of the harness's DCC service.
DCCSock& chatOfferFromBob(MainSockHarness& h, const LoopbackServer& peer) {
    // The record is added to the harness's DCC list under its next id, with fields set as an
    // incoming CHAT offer from bob at the loopback peer's port.
    DCCSock& record = h.dccService.records().add(h.dccService.nextId());
    record.kind = "CHAT";
    record.argument = "chat";
    record.peerAddress = "2130706433";  // 127.0.0.1
    record.peerPort = std::to_string(peer.port());
    record.peerNick = "bob";
    return record;
}

TEST(DccChatForm, TalksWithThePeerAndStaysOpenAfterItLeaves) {
    MainSockHarness h;
    h.sock.setOwnNick("me");
    LoopbackServer peer;
    DccWindows windows(h.sock, h.dccService.records(), h.prompter);
    DCCSock& record = chatOfferFromBob(h, peer);
    ASSERT_TRUE(windows.openChat(record));
    ASSERT_EQ(windows.chatWindows().size(), 1u);
    // A QPointer shows when the form is deleted later, after close().
    QPointer<TDCCChatForm> form = windows.chatWindows().front();
    EXPECT_EQ(record.chatWindow, form.data());
    EXPECT_EQ(form->windowTitle(), "DCC 1:1 대화 - bob");
    EXPECT_EQ(form->size(), QSize(442, 570));
    EXPECT_TRUE(form->isVisible());
    ASSERT_NE(form->findChild<OutputView*>("RichEdit1"), nullptr);
    auto* commandLine = form->findChild<QLineEdit*>("CommandLine");
    ASSERT_NE(commandLine, nullptr);
    EXPECT_EQ(commandLine->maxLength(), 510);
    ASSERT_TRUE(peer.accept());

    // The Hangul text typed here must reach the peer as CP949 bytes ending in CRLF, and the
    // command line must clear after Enter.
    typeCharacters(commandLine, "똠 뷁 안녕");
    QTest::keyClick(commandLine, Qt::Key_Return);
    EXPECT_TRUE(commandLine->text().isEmpty());
    // The test waits for the CRLF so the comparison sees the whole line.
    ASSERT_TRUE(peer.connection().waitForLine("\r\n").has_value());
    EXPECT_EQ(peer.connection().received(), cp949::fromUtf8("똠 뷁 안녕\r\n"));

    ASSERT_TRUE(peer.connection().send(cp949::fromUtf8("반가워요\r\n")));
    // Our own line is shown first with "<me>", then the peer's line with "<bob>"; both are decoded
    // from CP949.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(*form).size() == 2; }, 5000));
    EXPECT_EQ(shown(*form), (QStringList{"<me> 똠 뷁 안녕", "<bob> 반가워요"}));

    peer.connection().close();
    // Closing the peer's end disables input but leaves the window and its record in place, adding
    // one closing line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commandLine->isEnabled(); }, 5000));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(shown(*form).size(), 3);
    EXPECT_EQ(shown(*form).back(), "상대방과의 연결이 끊어져 대화가 끝났습니다.");
    EXPECT_NE(h.dccService.records().findById(record.id), nullptr);
    EXPECT_TRUE(h.prompter.messages.empty());

    // The id is copied first because closing the form removes the record that the reference points
    // to.
    const int32_t id = record.id;
    form->close();
    EXPECT_EQ(h.dccService.records().findById(id), nullptr);
    // The form is deleted later than close() returns, so the test waits for the QPointer to become
    // null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 5000));
    EXPECT_TRUE(windows.chatWindows().empty());
}

TEST(DccChatForm, KeepsTheScrollbackOfThePanesAndTakesAChangeAtOnce) {
    MainSockHarness h;
    h.sock.setOwnNick("me");
    LoopbackServer peer;
    DccWindows windows(h.sock, h.dccService.records(), h.prompter);
    // 1500 lines over a limit of 1200 drop the first 300, so firstLine() is 300 while indices stay
    // absolute, for example text(1499).
    windows.setLineLimit(1200);
    DCCSock& record = chatOfferFromBob(h, peer);
    ASSERT_TRUE(windows.openChat(record));
    ASSERT_TRUE(peer.accept());
    std::string burst;
    for (int i = 0; i < 1500; ++i) burst += "line " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(peer.connection().send(burst));
    LineStore& store = windows.chatWindows().front()->chat().conversation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.lineCount() == 1500; }, 5000));
    EXPECT_EQ(store.firstLine(), 300);
    EXPECT_EQ(store.text(300), "<bob> line 300");
    EXPECT_EQ(store.text(1499), "<bob> line 1499");
    // A smaller number from the settings reaches the open window.
    windows.setLineLimit(1000);
    EXPECT_EQ(store.firstLine(), 500);
    EXPECT_EQ(store.text(500), "<bob> line 500");
}

TEST(DccChatForm, OurOfferListensAndClosingBeforeAnAnswerRemovesTheRecord) {
    MainSockHarness h;
    DccWindows windows(h.sock, h.dccService.records(), h.prompter);
    DCCSock& record = h.dccService.records().add(h.dccService.nextId());
    // SCHT marks our own chat offer, so openChat listens and announces the offer instead of
    // connecting.
    record.kind = "SCHT";
    record.argument = "chat";
    record.peerNick = "bob";
    // Without a server connection the offer carries the host name's address, when it has one.
    const bool offered = windows.openChat(record);
    // When no address can be found, openChat fails after exactly one message to the user, and the
    // test is skipped.
    if (!offered) {
        ASSERT_EQ(h.prompter.messages.size(), 1u);
        GTEST_SKIP() << "this machine's host name has no IPv4 address";
    }
    const std::string& sent = h.sock.pendingOutput();
    // rfind(prefix, 0) == 0 checks that the pending output starts with the NOTICE; the CTCP
    // PRIVMSG may follow anywhere after it.
    EXPECT_EQ(sent.rfind("NOTICE bob :DCC Chat (", 0), 0u) << sent;
    EXPECT_NE(sent.find("PRIVMSG bob :\x01"
                        "DCC CHAT chat "),
              std::string::npos)
        << sent;
    TDCCChatForm* form = windows.chatWindows().front();
    EXPECT_EQ(form->chat().state(), DccChat::State::Listening);
    // Closing while still listening removes the record with no answer from the peer.
    form->close();
    EXPECT_TRUE(h.dccService.records().empty());
}

}  // namespace
}  // namespace quib::test
