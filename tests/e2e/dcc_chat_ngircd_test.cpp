// Two copies of the program on one real IRC server: one offers a DCC chat from a channel's nick
// popup, the other's chat window connects, and Korean text goes both ways outside the server.
#include <gtest/gtest.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "core/channel/LineStore.h"
#include "core/dcc/DccConnectionList.h"
#include "core/platform/Cp949.h"
#include "core/platform/Socket.h"
#include "core/session/MainSock.h"
#include "support/ConnectedMainForm.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/channel/TChanForm.h"
#include "ui/dcc/DccWindows.h"
#include "ui/dcc/TDCCChatAskForm.h"
#include "ui/dcc/TDCCChatForm.h"

namespace quib::test {
namespace {

// Returns null unless there is exactly one chat window, so "none" and "more than one" both fail
// the caller's check.
TDCCChatForm* onlyChat(ConnectedMainForm& app) {
    const std::vector<TDCCChatForm*> chats = app.form().dccWindows()->chatWindows();
    return chats.size() == 1 ? chats.front() : nullptr;
}

// Types into the chat's command line and presses Return; ASSERT in this void helper only returns
// from the helper.
void say(TDCCChatForm& chat, const QString& text) {
    auto* commandLine = chat.findChild<QLineEdit*>("CommandLine");
    ASSERT_NE(commandLine, nullptr);
    typeCharacters(commandLine, text);
    QTest::keyClick(commandLine, Qt::Key_Return);
}

// The conversation as the bytes each line holds (the pane decodes them from CP949).
std::vector<std::string> conversation(TDCCChatForm& chat) {
    // Each line is turned back into CP949 bytes so it can be compared with cp949::fromUtf8 of the
    // expected text.
    std::vector<std::string> out;
    LineStore& store = chat.chat().conversation();
    for (int64_t i = 0; i < store.lineCount(); ++i)
        out.push_back(cp949::fromUnicode(store.text(i)));
    return out;
}

TEST(DccChatWithNgircd, AChatOfferedFromTheNickPopupCarriesKoreanBothWays) {
    ConnectedMainForm alice;
    ASSERT_TRUE(alice.server.isRunning()) << alice.server.output().toStdString();
    // Bob reuses alice's server, so both copies of the program are on one network.
    ConnectedMainForm bob(alice.server);
    ASSERT_TRUE(alice.connectAs("alice"));
    ASSERT_TRUE(bob.connectAs("bob"));
    // Each side waits until bob is in the member list, so alice's popup can find him.
    ASSERT_NE(bob.joinAndWaitFor("#dcc", "bob"), nullptr);
    TChanForm* channel = alice.joinAndWaitFor("#dcc", "bob");
    ASSERT_NE(channel, nullptr);

    // Alice picks bob in the member list and offers a chat from its popup.
    auto* members = channel->findChild<QTreeView*>("NickListView");
    ASSERT_NE(members, nullptr);
    // Bob's row in the member model is selected first, because the popup item acts on the selected
    // nick.
    const int row = channel->channel().members().find("bob");
    members->selectionModel()->select(members->model()->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect);
    // The offer makes alice's chat window at once, of kind "SCHT"; bob's answering window is of
    // kind "CHAT".
    channel->findChild<QAction*>("N111")->trigger();
    TDCCChatForm* offered = onlyChat(alice);
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->kind(), "SCHT");

    // Bob is asked first, and says yes with the mouse.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bob.form().dccWindows()->chatPrompts().size() == 1; }, 10000));
    // Bob sees only the prompt at first; his chat window may open only after the accept button is
    // clicked.
    EXPECT_EQ(onlyChat(bob), nullptr) << "the chat opened before bob said yes";
    QTest::mouseClick(
        bob.form().dccWindows()->chatPrompts().front()->findChild<QPushButton*>("AcceptChat"),
        Qt::LeftButton);
    TDCCChatForm* answered = onlyChat(bob);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->kind(), "CHAT");
    // Bob's DCC record holds the peer as the offer named it: alice's nick, her address and the
    // port her chat listens on.
    const DCCSock* record = bob.form().core().dcc()->records().findById(answered->connectionId());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->peerNick, "alice");
    // The IPv4 address comes as one decimal number, the form DCC offers use for IPv4.
    EXPECT_EQ(record->peerAddress, "2130706433");  // what the server sees of alice
    EXPECT_EQ(record->peerPort, std::to_string(offered->chat().listenPort()));
    // Both sides have to be connected before text is typed, or the first line could be sent before
    // the link exists.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return offered->chat().state() == DccChat::State::Connected &&
                   answered->chat().state() == DccChat::State::Connected;
        },
        10000));

    // 똠 and 뷁 are in CP949's extension beyond the KS X 1001 syllables, so both directions must
    // carry bytes from that range.
    say(*offered, "똠방각하, 뷁! 안녕하세요");
    say(*answered, "반갑습니다 똠 뷁");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return conversation(*offered).size() == 2 && conversation(*answered).size() == 2; },
        10000));
    const std::string fromAlice = cp949::fromUtf8("똠방각하, 뷁! 안녕하세요");
    const std::string fromBob = cp949::fromUtf8("반갑습니다 똠 뷁");
    // Each side lists its own line first, then the peer's, each as "<nick> text".
    EXPECT_EQ(conversation(*offered),
              (std::vector<std::string>{"<alice> " + fromAlice, "<bob> " + fromBob}));
    EXPECT_EQ(conversation(*answered),
              (std::vector<std::string>{"<bob> " + fromBob, "<alice> " + fromAlice}));
    EXPECT_TRUE(alice.prompter.messages.empty());
    EXPECT_TRUE(bob.prompter.messages.empty());

    // Alice closes her window: bob's stays with the conversation, its command line disabled.
    const int32_t aliceRecord = offered->connectionId();
    // Closing the window removes alice's DCC record right away.
    offered->close();
    EXPECT_EQ(alice.form().core().dcc()->records().findById(aliceRecord), nullptr);
    auto* bobCommandLine = answered->findChild<QLineEdit*>("CommandLine");
    // Bob's window stays open, but his command line is disabled once the peer has gone, and one
    // more line is added to his conversation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bobCommandLine->isEnabled(); }, 10000));
    EXPECT_EQ(conversation(*answered).size(), 3u);
    EXPECT_TRUE(answered->isVisible());
}

// Over an IPv6 server connection (ngircd on ::1) an offer carries our address as text and the
// peer connects to it over IPv6.
TEST(DccChatWithNgircd, OverIPv6TheOfferCarriesTheAddressAsTextAndTheChatConnects) {
    {
        // A throwaway socket bound to ::1 on any port shows whether this machine has IPv6; the
        // inner block closes it before the servers start.
        Socket probe(Socket::Family::IPv6);
        if (probe.bindTo(*parseIPv6Address("::1"), 0) != 0) GTEST_SKIP() << "no IPv6 here";
    }
    // ngircd listens on ::1 here, so alice's connection to the server is over IPv6.
    ConnectedMainForm alice(Ngircd::Options{.ipv6 = true});
    ASSERT_TRUE(alice.server.isRunning()) << alice.server.output().toStdString();
    ConnectedMainForm bob(alice.server);
    ASSERT_TRUE(alice.connectAs("alice"));
    ASSERT_TRUE(bob.connectAs("bob"));
    EXPECT_TRUE(alice.mainSock().localIpAddress().v6);

    // The offer starts straight from MainSock, without the nick popup.
    alice.mainSock().StartDccOffer("SCHT", "bob");
    TDCCChatForm* offered = onlyChat(alice);
    ASSERT_NE(offered, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bob.form().dccWindows()->chatPrompts().size() == 1; }, 10000));
    QTest::mouseClick(
        bob.form().dccWindows()->chatPrompts().front()->findChild<QPushButton*>("AcceptChat"),
        Qt::LeftButton);
    TDCCChatForm* answered = onlyChat(bob);
    ASSERT_NE(answered, nullptr);
    const DCCSock* record = bob.form().core().dcc()->records().findById(answered->connectionId());
    ASSERT_NE(record, nullptr);
    // Over IPv6 the offer carries the address as text, not as a decimal number.
    EXPECT_EQ(record->peerAddress, "::1");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return offered->chat().state() == DccChat::State::Connected &&
                   answered->chat().state() == DccChat::State::Connected;
        },
        10000));
    // Only bob speaks, so alice's side must show exactly his one line.
    say(*answered, "over six");
    ASSERT_TRUE(QTest::qWaitFor([&] { return conversation(*offered).size() == 1; }, 10000));
    EXPECT_EQ(conversation(*offered), std::vector<std::string>{"<bob> over six"});
}

}  // namespace
}  // namespace quib::test
