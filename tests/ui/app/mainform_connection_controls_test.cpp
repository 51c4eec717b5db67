// The connection controls of the main window and its tray: "다시 접속하기" connects with the
// saved profile, the tray's "접속끊기" ends the connection, "IRC상태창(&S)" brings the status
// window back, and the two lines at the top follow the nick and the state.
#include <QLabel>

#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"
#include "core/session/MainSock.h"
#include "mainform_fixture.h"
#include "support/LoopbackServer.h"
#include "ui/channel/TDebugStatus.h"

namespace quib::test {
namespace {

using MainFormConnectionControls = MainFormTest;

TEST_F(MainFormConnectionControls, TrayReconnectsWithTheProfileAndDisconnects) {
    LoopbackServer server;
    auto form = startProgram();
    auto* nickText = child<QLabel>(*form, "StaticText2");
    auto* stateText = child<QLabel>(*form, "StaticText1");
    EXPECT_EQ(stateText->text(), QStringLiteral("서버: 접속 안 됨"));

    form->profile().serverAddress = "127.0.0.1";
    form->profile().serverPort = std::to_string(server.port());
    form->profile().nickName = "trayuser";
    form->profile().userId = "u";
    trigger(*form, "N8");
    ASSERT_TRUE(server.accept());
    MainSock& sock = *form->mainSock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sock.state() == ConnectionState::Connected; }));
    const QString where = QStringLiteral("127.0.0.1:%1").arg(server.port());
    // Connected, but not yet welcomed: nothing can be said there yet.
    EXPECT_EQ(stateText->text(), where + QStringLiteral(" 등록중"));
    ASSERT_TRUE(server.connection().waitForLine("NICK trayuser"));
    ASSERT_TRUE(server.connection().send(":irc.test 001 trayuser2 :Welcome\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sock.registered(); }));
    EXPECT_EQ(stateText->text(), where + QStringLiteral(" 접속됨"));
    EXPECT_EQ(nickText->text(), QStringLiteral("닉네임: trayuser2"));

    trigger(*form, "D1");
    EXPECT_EQ(sock.state(), ConnectionState::Idle);
    EXPECT_TRUE(server.connection().waitForLine("QUIT :"));
    EXPECT_EQ(stateText->text(), QStringLiteral("서버: 접속 안 됨"));
    EXPECT_EQ(child<QAction>(*form, "ConnectToServer")->text(), QStringLiteral("접속(&C)"));
}

// The connection menu's first item connects at one time and disconnects at another: while
// connected, "접속끊기" (menu, keyboard or tray) asks first, until the user says not to ask again,
// and the status window records the user's disconnect.
TEST_F(MainFormConnectionControls, DisconnectingALiveConnectionAsksFirst) {
    LoopbackServer server;
    auto form = startProgram();
    form->profile().serverAddress = "127.0.0.1";
    form->profile().serverPort = std::to_string(server.port());
    form->profile().nickName = "asker";
    form->profile().userId = "u";
    auto connectAgain = [&] {
        trigger(*form, "N8");
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(server.connection().waitForLine("NICK asker"));
        ASSERT_TRUE(server.connection().send(":irc.test 001 asker :Welcome\r\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->mainSock()->registered(); }));
    };
    auto saidSince = [&](int64_t mark) {
        const LineStore& log = form->statusLog();
        for (int64_t i = mark; i < log.lineCount(); ++i)
            if (log.text(i) == QStringLiteral("사용자가 접속을 끊었습니다.")) return true;
        return false;
    };
    struct Case {
        const char* action;  // the connection menu's first item, the menu item, the tray's
        Answer answer;
        bool dontAskAgain;
        bool asked;
        bool ended;
    };
    const Case cases[] = {
        {"ConnectToServer", Answer::No, true, true, false},
        {"Disconnect", Answer::Yes, false, true, true},
        {"D1", Answer::Yes, true, true, true},
        {"ConnectToServer", Answer::No, false, false, true},  // not asked any more
    };
    connectAgain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        if (form->mainSock()->state() != ConnectionState::Connected) connectAgain();
        prompter.messages.clear();
        prompter.answers = {c.answer};
        prompter.checks = {c.dontAskAgain};
        const int64_t mark = form->statusLog().lineCount();
        trigger(*form, c.action);
        ASSERT_EQ(prompter.messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(prompter.messages[0].text, cp949::fromUtf8("서버와의 접속을 끊을까요?"));
            EXPECT_EQ(prompter.messages[0].owner, form.get());
            EXPECT_EQ(prompter.checkTexts.back(), cp949::fromUtf8("다시 묻지 않기"));
        }
        EXPECT_EQ(form->mainSock()->state() == ConnectionState::Idle, c.ended);
        EXPECT_EQ(saidSince(mark), c.ended);
        if (c.ended) {
            EXPECT_TRUE(server.connection().waitForLine("QUIT :"));
        }
    }
    EXPECT_EQ(settings().readString("MyInfo", "AskBeforeDisconnect", ""), "0");
}

// Ending the program says goodbye: the others read our QUIT, not "Client closed connection".
TEST_F(MainFormConnectionControls, TheExitSendsQuitAndClosesTheConnection) {
    LoopbackServer server;
    auto form = startProgram();
    form->profile().serverAddress = "127.0.0.1";
    form->profile().serverPort = std::to_string(server.port());
    form->profile().nickName = "leaver";
    form->profile().userId = "u";
    trigger(*form, "N8");
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.connection().waitForLine("NICK leaver"));
    ASSERT_TRUE(server.connection().send(":irc.test 001 leaver :Welcome\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->mainSock()->registered(); }));

    form->Action1Execute();
    EXPECT_EQ(form->mainSock(), nullptr);
    EXPECT_TRUE(server.connection().waitForLine("QUIT :Quib Version Alpha 1"));
    EXPECT_TRUE(server.connection().waitForClose());
}

TEST_F(MainFormConnectionControls, StatusWindowItemShowsAndRaisesIt) {
    auto form = startProgram();
    TDebugStatus* status = form->debugStatus();
    ASSERT_NE(status, nullptr);
    status->hide();
    trigger(*form, "ToolStatus");
    EXPECT_TRUE(status->isVisible());
    status->showMinimized();
    trigger(*form, "ToolStatus");
    EXPECT_FALSE(status->isMinimized());
}

}  // namespace
}  // namespace quib::test
