// The status window's command line and the one-off message dialog.
#include <gtest/gtest.h>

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
#include "support/SentLines.h"
#include "support/TestApp.h"
#include "ui/channel/OutputView.h"
#include "ui/channel/TDebugStatus.h"
#include "ui/channel/TQuery.h"

namespace quib::test {
namespace {

// An unconnected session: whatever is sent waits in the connection's pending output.
class StatusWindowTest : public ::testing::Test {
protected:
    // The session is unconnected, so nothing leaves; what a test sends accumulates in the pending
    // output until CreateSocket empties it.
    std::string sent() const { return connection->pendingOutput(); }
    std::vector<QString> logLines() const {
        std::vector<QString> lines;
        for (int64_t i = 0; i < log.lineCount(); ++i) lines.push_back(log.text(i));
        return lines;
    }

    MainSockHarness harness;
    // Both point into harness, which is declared first and so already built when they are set.
    MainSock* const connection = &harness.sock;
    LineStore& log = harness.statusLog;
};

// The status-log line that answers a typed line without a leading slash.
const QString kHint =
    QStringLiteral("당신은 채널에 있지 않습니다. 명령어를 치시려면 '/명령어'로 사용하세요.");

TEST_F(StatusWindowTest, EnterSendsSlashLinesRawAndAnswersOtherTextWithTheHint) {
    // Each case gives the typed text, the modifiers held with Return, the exact bytes expected in
    // the pending output, and whether the hint is logged. The cases cover: plain text (hint only),
    // "/" alone (a bare "\r\n"), empty input (nothing at all), percent signs passed through as is,
    // and Hangul sent as CP949.
    struct Case {
        QString typed;
        Qt::KeyboardModifiers modifiers;
        std::string line;
        bool hint;
    } cases[] = {
        {"hello there", Qt::NoModifier, "", true},
        {"/LIST", Qt::NoModifier, "LIST\r\n", false},
        {"/PRIVMSG #c :50% off %s", Qt::ShiftModifier, "PRIVMSG #c :50% off %s\r\n", false},
        {"/", Qt::ControlModifier, "\r\n", false},
        {"", Qt::NoModifier, "", false},
        {QStringLiteral("/JOIN #한글"), Qt::AltModifier,
         "JOIN " + cp949::fromUtf8("#한글") + "\r\n", false},
    };
    TDebugStatus window(log, *connection);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("프로그램 개-_-발용 창"));
    auto* commandLine = window.findChild<QLineEdit*>("CommandLine");
    ASSERT_NE(commandLine, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        commandLine->setText(c.typed);
        // Counted before the key press so only the lines this press adds are compared.
        const size_t linesBefore = logLines().size();
        QTest::keyClick(commandLine, Qt::Key_Return, c.modifiers);
        EXPECT_EQ(sent(), c.line);
        EXPECT_TRUE(commandLine->text().isEmpty());
        ASSERT_EQ(logLines().size(), linesBefore + (c.hint ? 1 : 0));
        if (c.hint) {
            EXPECT_EQ(logLines().back(), kHint);
        }
        connection->CreateSocket();  // empties the pending output for the next case
    }
}

// Tab neither sends nor changes the text. The keypad's Enter sends like Return.
TEST_F(StatusWindowTest, OtherKeysSendNothingAndClosingOnlyHides) {
    TDebugStatus window(log, *connection);
    window.show();
    auto* commandLine = window.findChild<QLineEdit*>("CommandLine");
    ASSERT_NE(commandLine, nullptr);
    QTest::keyClicks(commandLine, "/QUIT");
    QTest::keyClick(commandLine, Qt::Key_Tab);
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(commandLine->text(), "/QUIT");
    QTest::keyClick(commandLine, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(sent(), "QUIT\r\n");

    // The status window's pane is RichEdit1. It shows the same log store that the harness fills,
    // with the scroll bar always on.
    auto* view = window.findChild<OutputView*>("RichEdit1");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(&view->store(), &log);
    // Closing only hides: the window object stays alive and is simply not visible.
    window.close();
    EXPECT_FALSE(window.isVisible());
}

// A fresh dialog is used for each case. Button1 sends the whole text as one PRIVMSG, even when it
// is empty; Button2 sends nothing; Return in the field never sends. After either button the dialog
// is hidden.
TEST_F(StatusWindowTest, QuerySendsOnePrivmsgWithTheWholeTextOnlyFromItsSendButton) {
    const std::string text = cp949::fromUtf8("안녕 하세요, 여러 단어 :) 100%");
    struct Case {
        std::string typed;
        const char* button;
        std::string line;
    } cases[] = {
        {text, "Button1", "PRIVMSG friend :" + text + "\r\n"},
        {"", "Button1", "PRIVMSG friend :\r\n"},  // the server answers an empty one
        {text, "Button2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        TQuery query(*connection);
        query.setTargetNick("friend");
        query.show();
        EXPECT_EQ(query.findChild<QLabel*>("Label1")->text(), QStringLiteral("보낼사람 : friend"));
        auto* message = query.findChild<QLineEdit*>("RichEdit1");
        ASSERT_NE(message, nullptr);
        // The case holds CP949 bytes, so they are decoded for the field, and the expected line
        // compares the encoded bytes.
        message->setText(cp949::toUnicode(c.typed));
        QTest::keyClick(message, Qt::Key_Return);
        EXPECT_EQ(sent(), "");
        EXPECT_TRUE(query.isVisible());
        query.findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(sent(), c.line);
        EXPECT_FALSE(query.isVisible());
        connection->CreateSocket();
    }
}

TEST_F(StatusWindowTest, ClientCommandsWorkHereToo) {
    connection->setOwnNick("me");
    TDebugStatus window(log, *connection);
    auto* line = window.findChild<QLineEdit*>("CommandLine");
    auto enter = [&](const QString& text) {
        line->setText(text);
        QTest::keyClick(line, Qt::Key_Return);
    };
    enter(QStringLiteral("/msg bob 안녕"));
    EXPECT_EQ(sent(), "PRIVMSG bob :" + cp949::fromUtf8("안녕") + "\r\n");
    EXPECT_EQ(logLines().back(), QStringLiteral("-> *bob* 안녕"));
    enter(QStringLiteral("/me waves"));
    // The pending output is not emptied between entries, so an unchanged value means "/me" added
    // nothing; with no one to talk to, the window logs a notice instead.
    EXPECT_EQ(sent(), "PRIVMSG bob :" + cp949::fromUtf8("안녕") + "\r\n");
    EXPECT_EQ(logLines().back(), QStringLiteral("*** 이 창에서는 말할 상대가 없습니다."));
    enter(QStringLiteral("/clear"));
    EXPECT_EQ(log.lineCount(), 0);
    EXPECT_TRUE(line->text().isEmpty());

    // History runs newest first: Up gives "/clear", two more Ups give "/msg bob 안녕", and Down
    // steps forward to "/me waves".
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_EQ(line->text(), "/clear");
    QTest::keyClick(line, Qt::Key_Up);
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_EQ(line->text(), QStringLiteral("/msg bob 안녕"));
    QTest::keyClick(line, Qt::Key_Down);
    EXPECT_EQ(line->text(), "/me waves");
}

TEST_F(StatusWindowTest, QuerySplitsALongMessageSoEveryRelayedLineFits) {
    connection->setOwnNick("me");
    QString text;
    // Eighty words of four '똠' each are separated by single spaces, 400 characters in all.
    for (int i = 0; i < 400; ++i) text += i % 5 == 4 ? QChar(u' ') : QChar(u'똠');
    TQuery query(*connection);
    query.setTargetNick("friend");
    query.findChild<QLineEdit*>("RichEdit1")->setText(text);
    query.findChild<QPushButton*>("Button1")->click();
    const auto lines = sentLines(sent());
    ASSERT_GE(lines.size(), 2u);
    QStringList pieces;
    for (const std::string& line : lines) {
        EXPECT_LE(relayedLength("me", line), 512u);
        ASSERT_EQ(line.rfind("PRIVMSG friend :", 0), 0u);
        // Sixteen is the length of "PRIVMSG friend :". Joining the decoded pieces with single
        // spaces must rebuild the text, so every split falls on a space and that space is dropped.
        pieces << cp949::toUnicode(std::string_view(line).substr(16));
    }
    EXPECT_EQ(pieces.join(u' '), text);
}

// The message field is shown whole, its border included, in the dialog's fixed size; Enter in
// it still sends nothing (only the button sends).
TEST_F(StatusWindowTest, QueryShowsItsMessageFieldWholeAndOnlyTheButtonSends) {
    TQuery query(*connection);
    query.setTargetNick("friend");
    query.show();
    auto* message = query.findChild<QLineEdit*>("RichEdit1");
    EXPECT_TRUE(message->hasFrame());
    EXPECT_GE(message->height(), message->sizeHint().height());
    // The field's geometry, border included, lies inside the dialog's own rectangle.
    EXPECT_TRUE(QRect(QPoint(0, 0), query.size()).contains(message->geometry()));
    sent();
    message->setText("hi");
    QTest::keyClick(message, Qt::Key_Return);
    EXPECT_EQ(sent(), "");
    EXPECT_TRUE(query.isVisible());
}

}  // namespace
}  // namespace quib::test
