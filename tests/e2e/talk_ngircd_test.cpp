// Talking through a real server: long Korean messages arrive whole, in lines the server relays,
// and the client's own commands reach the other side.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>

#include "core/channel/ChannelState.h"
#include "core/channel/LineStore.h"
#include "core/channel/PrivateWindowList.h"
#include "core/platform/Cp949.h"
#include "core/session/MainSock.h"
#include "support/ConnectedMainForm.h"
#include "support/IrcTestClient.h"
#include "ui/channel/CommandLineEdit.h"
#include "ui/channel/TChanForm.h"
#include "ui/channel/TPrivateForm.h"

namespace quib::test {
namespace {

TEST(TalkWithNgircd, LongKoreanMessageArrivesWholeInLinesThatFit) {
    ConnectedMainForm app;
    ASSERT_TRUE(app.server.isRunning()) << app.server.output().toStdString();
    IrcTestClient kim;
    ASSERT_TRUE(kim.connectAndRegister(app.server.port(), "kim"));
    ASSERT_TRUE(kim.sendLine("JOIN #k"));
    ASSERT_TRUE(kim.waitForLine("JOIN :#k").has_value());
    ASSERT_TRUE(app.connectAs("quibapp"));
    app.typeInStatusWindow("/JOIN #k");
    // The channel window appears only after the server's reply to the JOIN typed in the status
    // window has been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window("#k") != nullptr; }, 10000));
    TChanForm& window = *app.window("#k");
    auto* commandLine = window.findChild<CommandLineEdit*>("CommandLine");
    ASSERT_NE(commandLine, nullptr);

    // 300 syllables with a space every sixth: 600 bytes of Korean and more.
    QString text;
    // Each character is 가 moved forward by i*37 modulo 11172, which keeps it within the
    // precomposed Hangul range ending at U+D7A3. For example, i=1 gives U+AC25. A space goes
    // before i=6, 12 and so on up to 294, so 300 syllables plus 49 spaces make 349 characters.
    for (int i = 0; i < 300; ++i) {
        if (i > 0 && i % 6 == 0) text += u' ';
        text += QChar(u'가' + (i * 37) % 11172);
    }
    // The text is typed into the command line key by key, the way a user would enter it.
    typeCharacters(commandLine, text);
    QTest::keyClick(commandLine, Qt::Key_Return);

    QStringList pieces;
    int received = 0;
    // Lines are collected until the pieces, joined by single spaces, are as long as the typed
    // text. The equality check later requires each split to fall on a space that the split drops.
    while (pieces.join(u' ').size() < text.size()) {
        auto line = kim.waitForLine(" PRIVMSG #k :");
        ASSERT_TRUE(line.has_value()) << pieces.join(u' ').toStdString();
        ++received;
        // As relayed, CR LF included.
        EXPECT_LE(line->size(), 512u) << *line;
        ASSERT_EQ(line->substr(line->size() - 2), "\r\n");
        const std::string_view body(*line);
        // The body starts two bytes after " :" and stops before CR LF. Its length is size minus
        // the position of " :" minus 2 for " :" minus 2 for CR LF, which is the "- 4".
        pieces << cp949::toUnicode(
            body.substr(line->find(" :") + 2).substr(0, line->size() - line->find(" :") - 4));
    }
    // At least two relayed lines show that the 600-plus bytes were split and not sent whole.
    EXPECT_GE(received, 2);
    EXPECT_EQ(pieces.join(u' '), text);
    // The sender sees the same pieces.
    const LineStore& pane = window.channel().lines();
    // Only the last piece is compared with the channel pane's last line.
    EXPECT_EQ(pane.text(pane.lineCount() - 1), "<quibapp> " + pieces.back());

    typeCharacters(commandLine, QStringLiteral("/me 손을 흔든다"));
    QTest::keyClick(commandLine, Qt::Key_Return);
    auto action = kim.waitForLine("ACTION");
    ASSERT_TRUE(action.has_value());
    // An action is sent as a CTCP ACTION, with the text between \x01 bytes and encoded as CP949.
    EXPECT_NE(action->find("PRIVMSG #k :\x01"
                           "ACTION " +
                           cp949::fromUtf8("손을 흔든다") + "\x01"),
              std::string::npos)
        << *action;
    typeCharacters(commandLine, QStringLiteral("/msg kim 안녕"));
    QTest::keyClick(commandLine, Qt::Key_Return);
    auto message = kim.waitForLine("PRIVMSG kim :");
    ASSERT_TRUE(message.has_value());
    // /msg sends a PRIVMSG straight to the nick, and its body arrives as CP949 bytes ending in CR
    // LF.
    EXPECT_EQ(message->substr(message->find(" :") + 2), cp949::fromUtf8("안녕") + "\r\n");
}

TEST(TalkWithNgircd, PrivateConversationAndErrorRepliesWhereTheUserTyped) {
    ConnectedMainForm app;
    ASSERT_TRUE(app.server.isRunning()) << app.server.output().toStdString();
    IrcTestClient kim;
    ASSERT_TRUE(kim.connectAndRegister(app.server.port(), "kim"));
    ASSERT_TRUE(app.connectAs("quibapp"));
    app.typeInStatusWindow("/JOIN #k");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window("#k") != nullptr; }, 10000));
    TChanForm& channel = *app.window("#k");

    // Kim sends a private message in CP949, and the program is expected to open a visible window
    // for kim on its own.
    ASSERT_TRUE(kim.sendLine("PRIVMSG quibapp :" + cp949::fromUtf8("안녕하세요")));
    PrivateWindowList& privateWindows = *app.mainSock().privateWindows();
    ASSERT_TRUE(QTest::qWaitFor([&] { return privateWindows.find("kim") != nullptr; }, 10000));
    // The list returns a base pointer, and the cast to TPrivateForm reaches the window's lineStore
    // and command line.
    auto* window = dynamic_cast<TPrivateForm*>(privateWindows.find("kim"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_GE(waitForLine(window->lineStore(), QStringLiteral("<kim> 안녕하세요")), 0);

    auto* line = window->findChild<CommandLineEdit*>("CommandLine");
    typeCharacters(line, QStringLiteral("반가워요"));
    QTest::keyClick(line, Qt::Key_Return);
    auto reply = kim.waitForLine("PRIVMSG kim :");
    ASSERT_TRUE(reply.has_value());
    // A reply typed in the private window goes to kim, and the window shows it under the program's
    // own nick.
    EXPECT_EQ(reply->substr(reply->find(" :") + 2), cp949::fromUtf8("반가워요") + "\r\n");
    EXPECT_GE(waitForLine(window->lineStore(), QStringLiteral("<quibapp> 반가워요")), 0);

    // A message to nobody: the server's error comes back to the channel window it was typed in.
    auto* channelLine = channel.findChild<CommandLineEdit*>("CommandLine");
    typeCharacters(channelLine, QStringLiteral("/msg nobody hi"));
    QTest::keyClick(channelLine, Qt::Key_Return);
    const LineStore& lines = channel.channel().lines();
    // Only the channel's last line is checked, so the server's error must be the newest line in
    // the window where /msg was typed.
    const bool shown = QTest::qWaitFor(
        [&] {
            return lines.lineCount() > 0 &&
                   lines.text(lines.lineCount() - 1).startsWith(u"*** nobody: 그런 닉네임이나 채널이 없습니다.");
        },
        10000);
    // When the wait fails, the message shows what the last line was.
    EXPECT_TRUE(shown) << lines.text(lines.lineCount() - 1).toStdString();
}

}  // namespace
}  // namespace quib::test
