// The join and nick-change dialogs send one line each.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"
#include "core/platform/Prompter.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"
#include "support/MainSockHarness.h"
#include "support/TestApp.h"
#include "support/Widgets.h"
#include "ui/dialogs/TJoinForm.h"
#include "ui/dialogs/TNickChanger.h"

namespace quib::test {
namespace {

// An unconnected session: whatever is sent waits in the connection's pending output.
class SmallDialogsTest : public ::testing::Test {
protected:
    // Reads the pending output without taking it, unlike harness.sent(). Successive calls
    // therefore see everything sent since the last CreateSocket; the nick test shows both NICK
    // lines.
    std::string sent() const { return connection->pendingOutput(); }

    MainSockHarness harness;
    // This points into harness, so it relies on harness being declared first and constructed
    // before it.
    MainSock* const connection = &harness.sock;
    LineStore& log = harness.statusLog;
};

TEST_F(SmallDialogsTest, JoinSendsOnlyChannelNamesAsTyped) {
    // There are 39 syllables of two CP949 bytes each, 78 bytes in all. With "#" in front, the line
    // would exceed 69, so only 68 bytes of the name go out: 34 whole syllables.
    const char* const hangul =
        "가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나다라마바사아자차카";
    // The cases cover the marks #, &, + and !, a name with no mark, and empty input. They also
    // cover a leading space, which is rejected rather than trimmed.
    struct Case {
        QString typed;
        std::string line;  // "" when nothing may be sent and the dialog stays open
    } cases[] = {
        // Without its "#" the name means the usual kind of channel.
        {"muse", "JOIN #muse\r\n"},
        {"", ""},
        {" #muse", ""},
        {"#muse", "JOIN #muse\r\n"},
        {"&local", "JOIN &local\r\n"},
        {"+modeless", "JOIN +modeless\r\n"},
        {"!safe", "JOIN !safe\r\n"},
        {"#with spaces and more", "JOIN #with spaces and more\r\n"},
        // At most 69 bytes go out, never half a character.
        {"#" + QString::fromUtf8(hangul),
         "JOIN #" + cp949::fromUtf8(hangul).substr(0, 68) + "\r\n"},
    };
    // A fresh dialog per case, so nothing typed in one case is left in the box for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TJoinForm dialog(*connection);
        dialog.show();
        auto* box = child<QLineEdit>(dialog, "ChannelJoin");
        box->setText(c.typed);
        child<QPushButton>(dialog, "Join")->click();
        EXPECT_EQ(sent(), c.line);
        // The dialog closes exactly when a line is sent; a rejected name leaves it open.
        EXPECT_EQ(dialog.isVisible(), c.line.empty());
        connection->CreateSocket();  // empties the pending output for the next case
    }
}

TEST_F(SmallDialogsTest, JoinSaysWhenItAddedTheChannelMark) {
    std::vector<std::string> notes;
    // The third argument receives notes for the user; here they are collected so the test can
    // count them.
    TJoinForm dialog(*connection, nullptr, [&](std::string_view line) { notes.emplace_back(line); });
    dialog.show();
    child<QLineEdit>(dialog, "ChannelJoin")->setText(QStringLiteral("한글방"));
    child<QPushButton>(dialog, "Join")->click();
    EXPECT_EQ(sent(), "JOIN #" + cp949::fromUtf8("한글방") + "\r\n");
    ASSERT_EQ(notes.size(), 1u);
    // The note names the channel actually joined, "#" added. It is compared in CP949, as the
    // callback receives it.
    EXPECT_NE(notes[0].find(cp949::fromUtf8("#이 없어 #한글방 에 들어갑니다.")), std::string::npos);
    // A name with its mark needs no word.
    connection->CreateSocket();
    dialog.show();
    child<QLineEdit>(dialog, "ChannelJoin")->setText(QStringLiteral("#muse"));
    child<QPushButton>(dialog, "Join")->click();
    // Still one note: the second name, typed with its mark, added none.
    EXPECT_EQ(notes.size(), 1u);
}

TEST_F(SmallDialogsTest, EnterPressesTheMainButtonAndCancelSendsNothing) {
    {
        TNickChanger dialog(*connection);
        dialog.show();
        auto* box = child<QLineEdit>(dialog, "NickEdit");
        box->setText("renamed");
        QTest::keyClick(box, Qt::Key_Return);
        // harness.sent() takes what it returns, so each later check sees only the lines sent after
        // it.
        EXPECT_EQ(harness.sent(), "NICK renamed\r\n");
        EXPECT_FALSE(dialog.isVisible());
    }
    TJoinForm dialog(*connection);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("채널 입장"));
    dialog.show();
    auto* box = child<QLineEdit>(dialog, "ChannelJoin");
    box->setText("#muse");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(harness.sent(), "JOIN #muse\r\n");
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    box->setText("#other");
    child<QPushButton>(dialog, "Cancel")->click();
    // Empty: Cancel sent nothing, and the JOIN above was already taken by the previous call.
    EXPECT_EQ(harness.sent(), "");
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    // clearChannelName empties the box while the dialog is shown.
    dialog.clearChannelName();
    EXPECT_TRUE(box->text().isEmpty());
}

// Sends one key press per character, carrying the text but no key code. Each character then goes
// through the line edit's own input handling, as typing does, rather than the whole string at once
// as with setText.
void typeKeys(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
    }
}

// What the server says of its limits: the join dialog warns once the channels are used up,
// the nick field stops at the server's length in bytes (a Korean syllable is two).
TEST_F(SmallDialogsTest, TheServersLimitsInTheDialogs) {
    // The 005 line advertises at most 2 channels of kind "#" and nicks of at most 5 bytes.
    harness.feed(":irc.test 001 me :Welcome");
    harness.feed(":irc.test 005 me CHANLIMIT=#:2 NICKLEN=5 :are supported");
    harness.feed(":me!u@h JOIN :#one");

    TJoinForm join(*connection);
    join.show();
    // One of the two allowed "#" channels joined: no warning yet.
    EXPECT_FALSE(join.limitWarning()->isVisible());
    join.hide();
    // The second join arrives while the dialog is hidden; the warning is checked again when it is
    // shown.
    harness.feed(":me!u@h JOIN :#two");
    join.show();
    EXPECT_TRUE(join.limitWarning()->isVisible());
    EXPECT_TRUE(join.limitWarning()->text().contains(u"2개"));
    // Channels of a kind without a limit are no concern.
    child<QLineEdit>(join, "ChannelJoin")->setText("&local");
    EXPECT_FALSE(join.limitWarning()->isVisible());
    child<QLineEdit>(join, "ChannelJoin")->setText("#three");
    EXPECT_TRUE(join.limitWarning()->isVisible());

    TNickChanger nick(*connection);
    nick.showChanger();
    auto* box = child<QLineEdit>(nick, "NickEdit");
    typeKeys(box, "abcdefgh");
    // With NICKLEN=5, eight ASCII letters stop at five bytes.
    EXPECT_EQ(box->text(), "abcde");
    box->clear();
    typeKeys(box, QStringLiteral("가나다"));
    // Two syllables take 4 bytes; a third would make 6, over the limit of 5.
    EXPECT_EQ(box->text(), QStringLiteral("가나"));
    harness.feed(":irc.test 005 me -NICKLEN :are supported");
    typeKeys(box, QStringLiteral("다라마"));
    // After -NICKLEN withdraws the limit, all three further syllables go in: 5 syllables, 10
    // bytes.
    EXPECT_EQ(box->text(), QStringLiteral("가나다라마"));
}

TEST_F(SmallDialogsTest, NickChangeSendsTheTextAsTypedAndKeepsItForNextTime) {
    TNickChanger dialog(*connection);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("닉네임 변경"));
    auto* box = child<QLineEdit>(dialog, "NickEdit");
    EXPECT_TRUE(box->text().isEmpty());

    dialog.showChanger();
    // showChanger opens the dialog without making it modal.
    EXPECT_FALSE(dialog.isModal());
    child<QPushButton>(dialog, "Change")->click();
    // An empty box still sends NICK followed by a space and an empty name, and the dialog closes.
    EXPECT_EQ(sent(), "NICK \r\n");
    EXPECT_FALSE(dialog.isVisible());

    dialog.showChanger();
    box->setText(QStringLiteral("새 닉"));
    child<QPushButton>(dialog, "Change")->click();
    // pendingOutput accumulates: both lines are there, the second in CP949 with its space kept.
    EXPECT_EQ(sent(), "NICK \r\nNICK " + cp949::fromUtf8("새 닉") + "\r\n");

    dialog.showChanger();
    // The last name sent is still in the box when the dialog is shown again.
    EXPECT_EQ(box->text(), QStringLiteral("새 닉"));
    child<QPushButton>(dialog, "Cancel")->click();
    EXPECT_FALSE(dialog.isVisible());
    // Cancel added nothing to what was already pending.
    EXPECT_EQ(sent(), "NICK \r\nNICK " + cp949::fromUtf8("새 닉") + "\r\n");
}

}  // namespace
}  // namespace quib::test
