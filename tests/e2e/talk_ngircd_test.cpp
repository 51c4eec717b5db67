// Talking through a real server: long Korean messages arrive whole, in lines the server relays,
// and the client's own commands reach the other side.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>

#include "core/channel/ChannelState.h"
#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"
#include "support/ConnectedMainForm.h"
#include "support/IrcTestClient.h"
#include "ui/channel/CommandLineEdit.h"
#include "ui/channel/TChanForm.h"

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window("#k") != nullptr; }, 10000));
    TChanForm& window = *app.window("#k");
    auto* commandLine = window.findChild<CommandLineEdit*>("CommandLine");
    ASSERT_NE(commandLine, nullptr);

    // 300 syllables with a space every sixth: 600 bytes of Korean and more.
    QString text;
    for (int i = 0; i < 300; ++i) {
        if (i > 0 && i % 6 == 0) text += u' ';
        text += QChar(u'가' + (i * 37) % 11172);
    }
    typeCharacters(commandLine, text);
    QTest::keyClick(commandLine, Qt::Key_Return);

    QStringList pieces;
    int received = 0;
    while (pieces.join(u' ').size() < text.size()) {
        auto line = kim.waitForLine(" PRIVMSG #k :");
        ASSERT_TRUE(line.has_value()) << pieces.join(u' ').toStdString();
        ++received;
        // As relayed, CR LF included.
        EXPECT_LE(line->size(), 512u) << *line;
        ASSERT_EQ(line->substr(line->size() - 2), "\r\n");
        const std::string_view body(*line);
        pieces << cp949::toUnicode(
            body.substr(line->find(" :") + 2).substr(0, line->size() - line->find(" :") - 4));
    }
    EXPECT_GE(received, 2);
    EXPECT_EQ(pieces.join(u' '), text);
    // The sender sees the same pieces.
    const LineStore& pane = window.channel().lines();
    EXPECT_EQ(pane.text(pane.lineCount() - 1), "<quibapp> " + pieces.back());

    typeCharacters(commandLine, QStringLiteral("/me 손을 흔든다"));
    QTest::keyClick(commandLine, Qt::Key_Return);
    auto action = kim.waitForLine("ACTION");
    ASSERT_TRUE(action.has_value());
    EXPECT_NE(action->find("PRIVMSG #k :\x01"
                           "ACTION " +
                           cp949::fromUtf8("손을 흔든다") + "\x01"),
              std::string::npos)
        << *action;
    typeCharacters(commandLine, QStringLiteral("/msg kim 안녕"));
    QTest::keyClick(commandLine, Qt::Key_Return);
    auto message = kim.waitForLine("PRIVMSG kim :");
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->substr(message->find(" :") + 2), cp949::fromUtf8("안녕") + "\r\n");
}

}  // namespace
}  // namespace quib::test
