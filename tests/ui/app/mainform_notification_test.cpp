// The whole program against a scripted server, with a notification service of the test's own on
// a private session bus: mentions and private messages reach the desktop, a click brings their
// window to the front, and the joined list and the tray icon show what is still unread.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "core/app/QuibCore.h"
#include "core/channel/ChannelWindowList.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/PrivateWindowList.h"
#include "core/session/MainSock.h"
#include "support/FakeNotificationService.h"
#include "support/LoopbackServer.h"
#include "support/RecordingPrompter.h"
#include "support/TestApp.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/app/TrayIcon.h"
#include "ui/channel/TChanForm.h"
#include "ui/channel/TPrivateForm.h"

namespace quib::test {
namespace {

class MainFormNotifications : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(bus.running()) << "dbus-daemon did not start";
        ASSERT_TRUE(service.registered());
    }

    // Connected as "me" and in #one, the main window in front.
    void startConnected(const char* settings) {
        install.writeFile("settings.ini", settings);
        form =
            std::make_unique<TIrcMainForm>(std::make_unique<QuibCore>(install.paths(), prompter));
        form->show();
        form->profile().nickName = "me";
        form->profile().userId = "me";
        form->profile().realName = "me";
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(form->mainSock()->StartConnect("127.0.0.1", std::to_string(server.port())));
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(server.connection().waitForLine("USER "));
        ASSERT_TRUE(server.connection().send(
            ":irc.test 001 me :Welcome\r\n:me!u@h JOIN :#one\r\n"
            ":irc.test 353 me = #one :@me bob\r\n:irc.test 366 me #one :End\r\n"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return channelWindow() != nullptr && channelWindow()->isVisible(); }, 5000));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    TChanForm* channelWindow() {
        Channel* channel = form->mainSock()->Windows().findByName("#one");
        return channel ? static_cast<TChanForm*>(channel->view.get()) : nullptr;
    }
    QString listed() {
        JoinedChannelModel& joined = form->joinedChannels();
        return joined.data(joined.index(joined.findExact("#one"), 0), Qt::DisplayRole).toString();
    }

    PrivateSessionBus bus;
    // The program finds the bus where every desktop program does.
    ScopedEnv sessionBus{"DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8()};
    FakeNotificationService service{bus, {"body", "actions"}};
    TempInstall install;
    RecordingPrompter prompter;
    LoopbackServer server;
    std::unique_ptr<TIrcMainForm> form;
};

TEST_F(MainFormNotifications, MentionsAndPrivateMessagesReachTheDesktopAndAClickShowsTheWindow) {
    startConnected("[MyInfo]\r\nNickName=me\r\nFirstTimeChannelRun=0\r\n");
    TrayIcon& tray = *form->trayIcon();
    EXPECT_FALSE(tray.unreadMark());
    // The conversation window opens on the first private message.  (The test platform puts
    // every window it shows in front; the main window is brought back.)
    ASSERT_TRUE(server.connection().send(":bob!u@h PRIVMSG me :psst\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.calls().size() == 1; }, 5000));
    auto* conversation =
        static_cast<TPrivateForm*>(form->mainSock()->privateWindows()->find("bob"));
    ASSERT_NE(conversation, nullptr);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const int asked = conversation->attentionRequests();

    ASSERT_TRUE(
        server.connection().send(":bob!u@h PRIVMSG #one :hi all\r\n"
                                 ":bob!u@h PRIVMSG #one :\x02me\x02: look\r\n"
                                 ":bob!u@h PRIVMSG #one :me again\r\n"
                                 ":bob!u@h PRIVMSG me :are you there?\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return conversation->attentionRequests() > asked; }, 5000));
    EXPECT_EQ(listed(), "#one (3)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.calls().size() == 2; }, 5000));
    QTest::qWait(200);  // a third Notify call would be on its way by now
    // One per window within ten seconds: the second mention and the second private message stay
    // in their windows.
    ASSERT_EQ(service.calls().size(), 2u);
    EXPECT_EQ(service.calls()[0].summary, "bob");
    EXPECT_EQ(service.calls()[0].body, "<bob> psst");
    EXPECT_EQ(service.calls()[1].summary, "#one");
    EXPECT_EQ(service.calls()[1].body, "<bob> me: look");
    EXPECT_TRUE(tray.unreadMark());

    service.click(service.calls()[1].id);
    ASSERT_TRUE(QTest::qWaitForWindowActive(channelWindow()));
    EXPECT_EQ(listed(), "#one");
    EXPECT_TRUE(tray.unreadMark());  // the private message is still unread

    service.click(service.calls()[0].id);
    ASSERT_TRUE(QTest::qWaitForWindowActive(conversation));
    EXPECT_FALSE(tray.unreadMark());
}

// "알림 표시" off: nothing goes to the desktop; the joined list and the tray still tell.
TEST_F(MainFormNotifications, TheSettingTurnsTheDesktopNotificationsOff) {
    startConnected("[MyInfo]\r\nNickName=me\r\nFirstTimeChannelRun=0\r\nNotify=0\r\n");
    EXPECT_FALSE(form->profile().notify);
    ASSERT_TRUE(
        server.connection().send(":bob!u@h PRIVMSG #one :me?\r\n"
                                 ":bob!u@h PRIVMSG me :psst\r\n"
                                 ":bob!u@h PRIVMSG #one :done\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed() == "#one (2)"; }, 5000));
    EXPECT_TRUE(form->trayIcon()->unreadMark());
    QTest::qWait(200);  // a Notify call would be on its way by now
    EXPECT_TRUE(service.calls().empty());
}

// The close box hides the window in the tray: the first time in a run, a message says that the
// program runs on there and how to end it; a new start says it once again.
TEST_F(MainFormNotifications, TheFirstCloseSaysTheProgramRunsOnInTheTray) {
    TrayIcon::answerAreaAvailable(true);
    for (size_t start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        form =
            std::make_unique<TIrcMainForm>(std::make_unique<QuibCore>(install.paths(), prompter));
        for (int close = 0; close < 2; ++close) {
            form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            EXPECT_FALSE(form->close());
            EXPECT_FALSE(form->isVisible());
            EXPECT_TRUE(form->trayIcon()->isVisible());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return service.calls().size() > start; }, 5000));
        QTest::qWait(200);  // a second Notify call would be on its way by now
        ASSERT_EQ(service.calls().size(), start + 1);
        EXPECT_EQ(service.calls().back().body,
                  QStringLiteral("Quib은 트레이에서 계속 실행됩니다. 끝내려면 트레이 아이콘의 "
                                 "메뉴에서 \"프로그램 끝내기(X)\"를 고르세요."));
    }
    TrayIcon::answerAreaAvailable(std::nullopt);
}

}  // namespace
}  // namespace quib::test
