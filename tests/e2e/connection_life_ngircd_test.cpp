// The life of a connection against a real IRC server (ngircd on a loopback port): our nick is
// taken, so the alternative is used; an operator KILLs us, the channel windows stay, the
// program connects again and joins them again.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "support/ConnectedMainForm.h"
#include "support/IrcTestClient.h"
#include "support/MainSockHarness.h"
#include "support/Ngircd.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/channel/CommandLineEdit.h"
#include "ui/channel/TChanForm.h"

namespace quib {
namespace {

// Stored lines hold CP949 bytes, so the UTF-8 text is converted before searching.
bool containsText(const std::vector<std::string>& lines, const std::string& utf8) {
    const std::string wanted = cp949::fromUtf8(utf8);
    for (const std::string& line : lines)
        if (line.find(wanted) != std::string::npos) return true;
    return false;
}

// The operator KILLs `victim`.
void kill(test::IrcTestClient& oper, const std::string& victim) {
    // ASSERT in a void helper only returns from this helper; the caller's test goes on.
    ASSERT_TRUE(oper.sendLine(std::string("OPER ") + test::Ngircd::kOperName + " " +
                              test::Ngircd::kOperPassword));
    // 381 is the server's reply that the OPER command was accepted; KILL would fail without it.
    ASSERT_TRUE(oper.waitForLine(" 381 ").has_value());
    // The reason given here is checked for later in the killed client's channel window.
    ASSERT_TRUE(oper.sendLine("KILL " + victim + " :enough for today"));
}

TEST(ConnectionLifeWithNgircd, TakenNickThenKillKeepsTheWindowsAndRejoins) {
    test::MainSockHarness h;
    test::Ngircd server;
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    test::IrcTestClient holder;  // holds our nick, and later KILLs us
    ASSERT_TRUE(holder.connectAndRegister(server.port(), "quibtest"));
    ASSERT_TRUE(holder.sendLine("JOIN #life"));
    ASSERT_TRUE(holder.waitForLine("JOIN :#life").has_value());

    // The holder already has the default nick, so registration has to fall back to this one.
    h.profile.altNickName = "quibalt";
    ASSERT_TRUE(h.sock.CreateSocket());
    ASSERT_TRUE(h.sock.StartConnect("127.0.0.1", std::to_string(server.port())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.sock.registered(); }, 10000)) << h.statusText();
    EXPECT_EQ(h.sock.OwnNick(), "quibalt");
    EXPECT_NE(h.statusText().find("\"quibalt\""), std::string::npos) << h.statusText();
    // The nick that was actually used is written back to settings.ini as the new NickName.
    EXPECT_EQ(IniFile(h.install.paths().settingsIni()).readString("MyInfo", "NickName", ""),
              "quibalt");

    // #keyed gets a key set, and the test waits until the channel state has kept it before the
    // KILL.
    h.sock.Send("JOIN #life\r\n");
    h.sock.Send("JOIN #keyed\r\n");
    h.sock.Send("MODE #keyed +k sesame\r\n");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return h.channel("#keyed") && h.channel("#keyed")->state.key() == "sesame"; }, 10000))
        << h.statusText();
    // Pointers are kept so the test can check that the same channel objects survive the drop.
    Channel* life = h.channel("#life");
    Channel* keyed = h.channel("#keyed");
    ASSERT_NE(life, nullptr);

    kill(holder, "quibalt");
    // After the KILL the socket waits to reconnect instead of going idle.
    ASSERT_TRUE(h.waitForState(ConnectionState::ReconnectWait, 10000)) << h.statusText();
    EXPECT_EQ(h.channel("#life"), life);
    // The channel stays in place but is marked offline, and its window shows both the drop and the
    // KILL reason.
    EXPECT_TRUE(life->state.offline());
    EXPECT_TRUE(containsText(h.window("#life")->lines, "서버와의 접속이 끊어졌습니다"));
    EXPECT_TRUE(containsText(h.window("#life")->lines, "enough for today"))
        << h.window("#life")->lines.back();

    // Two ticks of the harness's ticker end the wait here in place of real time; then both
    // channels must come back online.
    h.ticker.tick();
    h.ticker.tick();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !life->state.offline() && !keyed->state.offline(); }, 10000))
        << h.statusText();
    EXPECT_EQ(h.channel("#life"), life);
    EXPECT_EQ(h.channel("#keyed"), keyed);
    // Only two windows were ever created, so rejoining reused the existing ones.
    EXPECT_EQ(h.windows.created(), 2);
    // The holder is in #life, so our rejoin shows up there as a line from "quibalt!".
    EXPECT_TRUE(holder.waitForLine(":quibalt!").has_value());
    EXPECT_TRUE(h.prompter.messages.empty());
}

TEST(ConnectionLifeWithNgircd, TheWholeProgramShowsTheDropAndComesBack) {
    test::ConnectedMainForm app;
    ASSERT_TRUE(app.server.isRunning());
    ASSERT_TRUE(app.connectAs("quib"));
    // The two status labels are found by object name; one shows the nick, the other the server
    // address and the state.
    auto* nickText = app.form().findChild<QLabel*>("StaticText2");
    auto* stateText = app.form().findChild<QLabel*>("StaticText1");
    const QString where = QStringLiteral("127.0.0.1:%1").arg(app.server.port());
    EXPECT_EQ(nickText->text(), QStringLiteral("닉네임: quib"));
    EXPECT_EQ(stateText->text(), where + QStringLiteral(" 접속됨"));

    app.mainSock().Send("JOIN #life\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window("#life") != nullptr; }, 10000));
    TChanForm* window = app.window("#life");
    test::IrcTestClient oper;
    ASSERT_TRUE(oper.connectAndRegister(app.server.port(), "oper"));
    ASSERT_TRUE(oper.sendLine("JOIN #life"));
    ASSERT_TRUE(oper.waitForLine("JOIN :#life").has_value());

    kill(oper, "quib");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return app.mainSock().state() == ConnectionState::ReconnectWait; }, 10000));
    // While waiting, the state label counts down the two-second reconnect delay.
    EXPECT_EQ(stateText->text(), where + QStringLiteral(" 재접속 대기 2초"));
    ASSERT_EQ(app.window("#life"), window);

    // Typed text is refused with a note and stays in the command line.
    auto* commandLine = window->findChild<CommandLineEdit*>("CommandLine");
    ASSERT_NE(commandLine, nullptr);
    // Text sent while offline is not lost: it stays in the command line, and a note is added as
    // the channel's last line.
    commandLine->setPlainText(QStringLiteral("not now"));
    window->SendCommandLine();
    EXPECT_EQ(commandLine->toPlainText(), QStringLiteral("not now"));
    const LineStore& lines = window->channel().lines();
    EXPECT_TRUE(lines.text(lines.lineCount() - 1).contains(QStringLiteral("보내지 않았습니다")));

    // The program's own clock: two seconds, then the connection and the join.
    ASSERT_TRUE(oper.waitForLine(":quib!", 10000).has_value());
    // This time nothing ticks by hand; the program's own timer drives the reconnect and the
    // rejoin.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->channel().offline(); }, 10000));
    EXPECT_EQ(app.window("#life"), window);
    EXPECT_EQ(stateText->text(), where + QStringLiteral(" 접속됨"));
    // Once online again, text typed in the same window goes out and the operator receives it.
    commandLine->setPlainText(QStringLiteral("back again"));
    window->SendCommandLine();
    EXPECT_TRUE(oper.waitForLine("PRIVMSG #life :back again").has_value());
}

}  // namespace
}  // namespace quib
