// "프로그램을 시작할때 자동으로 접속시작": kept in settings.ini as it is toggled, and at the next
// start the program connects with the saved server and nick, without the connect dialog.
#include <QCheckBox>
#include <QCoreApplication>

#include "core/platform/Cp949.h"
#include "core/session/MainSock.h"
#include "mainform_fixture.h"
#include "support/LoopbackServer.h"
#include "ui/setup/TIrcConnectForm.h"

namespace quib::test {
namespace {

using MainFormAutoConnect = MainFormTest;

bool logContains(const LineStore& log, const QString& text) {
    for (int64_t i = 0; i < log.lineCount(); ++i)
        if (log.text(i).contains(text)) return true;
    return false;
}

TEST_F(MainFormAutoConnect, CheckBoxIsKeptAcrossStartsAndWithoutASavedProfileOnlySaysSo) {
    {
        auto form = startProgram();
        auto* box = child<QCheckBox>(*form, "CheckBox1");
        EXPECT_FALSE(box->isChecked());
        box->click();
        // Stored at once, not only at the end of the program.
        EXPECT_TRUE(settings().readBool("MyInfo", "AutoConnect", false));
    }
    {
        auto form = startProgram();
        EXPECT_TRUE(child<QCheckBox>(*form, "CheckBox1")->isChecked());
        // Nothing was ever saved in the connect dialog: a note, no connection, no dialog.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return logContains(form->statusLog(), QStringLiteral("자동 접속")); }, 2000));
        EXPECT_EQ(form->mainSock()->state(), ConnectionState::Idle);
        EXPECT_TRUE(prompter.messages.empty());
        child<QCheckBox>(*form, "CheckBox1")->click();
    }
    auto form = startProgram();
    EXPECT_FALSE(child<QCheckBox>(*form, "CheckBox1")->isChecked());
    QCoreApplication::processEvents();  // where a start-up connection would begin
    EXPECT_EQ(form->mainSock()->state(), ConnectionState::Idle);
    EXPECT_FALSE(logContains(form->statusLog(), QStringLiteral("자동 접속")));
}

TEST_F(MainFormAutoConnect, StartWithItSetConnectsWithTheSavedServerAndNick) {
    LoopbackServer server;
    install.writeFile("servers.ini",
                      "[SERVER0]\r\nADDR=10.255.255.1\r\nPORT=1\r\n"
                      "[SERVER7]\r\nADDR=127.0.0.1\r\nPORT=" +
                          std::to_string(server.port()) + "\r\nPASS=\r\n");
    install.writeFile("settings.ini",
                      "[MyInfo]\r\nServer=SERVER7\r\nNickName=" + cp949::fromUtf8("자동이") +
                          "\r\nAltNickName=auto2\r\nRealName=Auto "
                          "Start\r\nEMailAddress=autouser\r\nAutoConnect=1\r\n");
    auto form = startProgram();
    ASSERT_TRUE(server.accept());
    const auto nick = server.connection().waitForLine("NICK ");
    ASSERT_TRUE(nick);
    EXPECT_EQ(*nick, "NICK " + cp949::fromUtf8("자동이") + "\r\n");
    const auto user = server.connection().waitForLine("USER ");
    ASSERT_TRUE(user);
    EXPECT_EQ(*user, "USER autouser 0 * :Auto Start\r\n");
    EXPECT_FALSE(form->findChild<TIrcConnectForm*>()->isVisible()) << "no dialog on the way";
    ASSERT_TRUE(
        server.connection().send(":irc.test 001 " + cp949::fromUtf8("자동이") + " :Hi\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->mainSock()->registered(); }));
}

// The tray's "다시 접속하기" before any connection of this run takes the same saved profile.
TEST_F(MainFormAutoConnect, TheTrayReconnectUsesTheSavedProfileBeforeAnyConnection) {
    LoopbackServer server;
    install.writeFile("servers.ini", "[SERVER7]\r\nADDR=127.0.0.1\r\nPORT=" +
                                         std::to_string(server.port()) + "\r\n");
    install.writeFile("settings.ini",
                      "[MyInfo]\r\nServer=SERVER7\r\nNickName=trayuser\r\nAltNickName=tray2\r\n"
                      "RealName=Tray\r\nEMailAddress=tray\r\n");
    auto form = startProgram();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->mainSock()->state(), ConnectionState::Idle);
    trigger(*form, "N8");
    ASSERT_TRUE(server.accept());
    const auto nick = server.connection().waitForLine("NICK ");
    ASSERT_TRUE(nick);
    EXPECT_EQ(*nick, "NICK trayuser\r\n");
    EXPECT_FALSE(form->findChild<TIrcConnectForm*>()->isVisible()) << "no dialog on the way";
}

}  // namespace
}  // namespace quib::test
