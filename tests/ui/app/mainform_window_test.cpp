// Start-up, layout, tray and exit of the main window, and the connection menu item.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/channel/ChannelWindowList.h"
#include "core/channel/LineStore.h"
#include "core/platform/Socket.h"
#include "mainform_fixture.h"
#include "ui/app/TrayIcon.h"
#include "ui/channel/TChanForm.h"
#include "ui/channel/TDebugStatus.h"
#include "ui/dialogs/TInviteForm.h"
#include "ui/dialogs/TNickChanger.h"

namespace quib::test {
namespace {

TEST_F(MainFormTest, FirstStartWithoutSettingsFilesSitsAtTheTopRightAt300x400) {
    auto form = startProgram();
    EXPECT_EQ(form->size(), QSize(300, 400));
    EXPECT_EQ(form->y(), 0);
    EXPECT_EQ(form->x() + form->frameGeometry().width(), screenWidth());
    EXPECT_EQ(child<QTreeView>(*form, "FavoritesList")->model()->rowCount(), 0);
    ASSERT_NE(form->debugStatus(), nullptr);
    EXPECT_TRUE(form->debugStatus()->isVisible());
    EXPECT_EQ(form->windowTitle(), "Quib Version Alpha1");
    EXPECT_EQ(child<QAction>(*form, "ConnectToServer")->text(), QStringLiteral("접속설정(&O)"));
    EXPECT_FALSE(form->exitRequested());
    EXPECT_EQ(form->mainSock()->state(), ConnectionState::Idle);
}

// A stored place that would put part of the window past the screen's edge (another, smaller
// screen than when it was stored) is pulled back so the whole window shows.
TEST_F(MainFormTest, AStoredPlacePastTheScreensEdgeIsPulledBackWhole) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    IniFile stored = settings();
    stored.writeInteger("MyInfo", "WindowPosX", area.bottom() - 100);
    stored.writeInteger("MyInfo", "WindowPosY", area.right() - 100);
    stored.writeInteger("MyInfo", "WindowWidth", 300);
    stored.writeInteger("MyInfo", "WindowHeight", 400);
    auto form = startProgram();
    EXPECT_TRUE(area.contains(form->frameGeometry()))
        << form->frameGeometry().x() << "," << form->frameGeometry().y();
    EXPECT_EQ(form->size(), QSize(300, 400));
}

// Every other window, whoever places it (a dialog centred over a window near the bottom, a
// prompt placed for a larger screen), opens whole on the screen of the main window; one that
// fits stays where it was put, and one the user moves later is not moved back.
TEST_F(MainFormTest, EveryWindowOpensWholeOnTheMainWindowsScreen) {
    auto form = startProgram();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QRect area = form->screen()->availableGeometry();
    struct Case {
        const char* what;
        QPoint at;
        QSize size;
        bool owned;  // a dialog of the main window, or a window of its own
    };
    const Case cases[] = {
        {"below the bottom", {area.left() + 100, area.bottom() - 50}, {300, 200}, true},
        {"past the right edge", {area.right() - 40, area.top() + 40}, {300, 200}, false},
        {"above and left", {area.left() - 500, area.top() - 500}, {200, 150}, false},
        {"larger than the screen", {area.left() + 10, area.top() + 10}, area.size() * 2, true},
        {"already whole", {area.left() + 50, area.top() + 60}, {200, 150}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog window(c.owned ? form.get() : nullptr);
        window.resize(c.size);
        window.move(c.at);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(area.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        if (std::string(c.what) == "already whole") {
            EXPECT_EQ(window.pos(), c.at);
        }
        // The user's own move later is left alone, also over a hide and show.
        window.move(area.right() - 20, area.top() + 30);
        window.hide();
        window.show();
        EXPECT_EQ(window.pos(), QPoint(area.right() - 20, area.top() + 30));
    }
}

// An invitation shows a line in the window in front and a small window whose "입장" joins;
// one window per channel and three at most, for invites cost a stranger nothing.
TEST_F(MainFormTest, AnInvitationIsToldInTheWindowInFrontWithAWayToJoin) {
    auto form = startProgram();
    auto feed = [&](const std::string& line) {
        const std::string whole = line + "\r\n";
        form->mainSock()->DispatchLine(whole.data(), whole.size());
    };
    feed(":irc.test 001 me :Welcome");
    feed(":me!u@h JOIN :#here");
    Channel* here = form->mainSock()->Windows().findByName("#here");
    ASSERT_NE(here, nullptr);
    auto* channelWindow = static_cast<TChanForm*>(here->view.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return channelWindow->isVisible(); }, 5000));
    channelWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(channelWindow));
    const std::string mark = sent(*form);

    feed(":bob!u@h INVITE me :#party");
    const LineStore& lines = here->state.lines();
    EXPECT_EQ(lines.text(lines.lineCount() - 1),
              QStringLiteral("*** bob 님이 #party 채널로 초대하셨습니다. ***"));
    auto invites = [&] {
        std::vector<TInviteForm*> open;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* invite = qobject_cast<TInviteForm*>(widget); invite && invite->isVisible())
                open.push_back(invite);
        return open;
    };
    ASSERT_EQ(invites().size(), 1u);
    TInviteForm* party = invites().front();
    EXPECT_EQ(party->parentWidget(), form.get());
    EXPECT_EQ(child<QLabel>(*party, "Label1")->text(),
              QStringLiteral("bob 님이 #party 채널로 초대하셨습니다."));
    EXPECT_EQ(child<QPushButton>(*party, "Join")->text(), QStringLiteral("입장"));
    EXPECT_EQ(sent(*form), mark) << "nothing is joined before the user says so";

    for (const char* channel : {"#party", "#b", "#c", "#d"})
        feed(std::string(":eve!u@h INVITE me :") + channel);
    EXPECT_EQ(invites().size(), 3u);

    child<QPushButton>(*party, "Join")->click();
    EXPECT_EQ(sent(*form).substr(mark.size()), "JOIN #party\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return invites().size() == 2; }, 2000));
}

TEST_F(MainFormTest, LayoutIsStoredAtExitWithCrossedPositionKeysAndRestoredExactly) {
    // WindowPosX holds the top edge and WindowPosY the left one, in both directions.
    IniFile stored = settings();
    stored.writeInteger("MyInfo", "WindowPosX", 40);
    stored.writeInteger("MyInfo", "WindowPosY", 110);
    stored.writeInteger("MyInfo", "WindowWidth", 420);
    stored.writeInteger("MyInfo", "WindowHeight", 480);
    stored.writeInteger("MyInfo", "FavoritesWidth", 130);
    {
        auto form = startProgram();
        EXPECT_EQ(QRect(form->pos(), form->size()), QRect(110, 40, 420, 480));
        EXPECT_EQ(child<QWidget>(*form, "Favorites")->width(), 130);
        form->move(70, 25);
        form->resize(360, 450);
        child<QSplitter>(*form, "Splitter1")->setSizes({90, 270});
        trigger(*form, "ConnectExit");
    }
    EXPECT_EQ(settings().readInteger("MyInfo", "WindowPosX", -1), 25);
    EXPECT_EQ(settings().readInteger("MyInfo", "WindowPosY", -1), 70);
    EXPECT_EQ(settings().readInteger("MyInfo", "WindowWidth", -1), 360);
    EXPECT_EQ(settings().readInteger("MyInfo", "WindowHeight", -1), 450);
    EXPECT_EQ(settings().readInteger("MyInfo", "FavoritesWidth", -1), 90);

    auto again = startProgram();
    EXPECT_EQ(QRect(again->pos(), again->size()), QRect(70, 25, 360, 450));
    EXPECT_EQ(child<QWidget>(*again, "Favorites")->width(), 90);
}

TEST_F(MainFormTest, CloseBoxAndSendToTrayKeepTheProgramRunningUntilBroughtBack) {
    auto form = startProgram();
    auto* tray = child<QSystemTrayIcon>(*form, "TrayIcon1");
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(), "Quib");
    const std::function<void()> sendAway[] = {[&] { EXPECT_FALSE(form->close()); },
                                              [&] { trigger(*form, "ConnectTray"); }};
    const std::function<void()> bringBack[] = {
        [&] { trigger(*form, "N14"); },
        [&] { emit tray->activated(QSystemTrayIcon::DoubleClick); }};
    // Where no notification area exists the window is minimised, never hidden for good; where
    // one exists, the icon is shown before the window hides.
    for (const bool area : {false, true}) {
        SCOPED_TRACE(area ? "with a notification area" : "without one");
        TrayIcon::answerAreaAvailable(area);
        for (const auto& away : sendAway) {
            for (const auto& back : bringBack) {
                tray->hide();
                away();
                ASSERT_NE(form->mainSock(), nullptr);
                EXPECT_FALSE(form->exitRequested());
                if (area) {
                    EXPECT_TRUE(tray->isVisible());
                    EXPECT_FALSE(form->isVisible());
                } else {
                    EXPECT_TRUE(form->isMinimized() && form->isVisible());
                }
                back();
                EXPECT_TRUE(form->isVisible());
                EXPECT_FALSE(form->isMinimized());
            }
        }
    }
    TrayIcon::answerAreaAvailable(std::nullopt);
    EXPECT_FALSE(QFile::exists(install.paths().settingsIni()));
}

TEST_F(MainFormTest, ExitCommandsStoreTheLayoutAndEndTheProgram) {
    for (const char* command : {"ConnectExit", "X1"}) {
        SCOPED_TRACE(command);
        TempInstall fresh;
        auto form = std::make_unique<TIrcMainForm>(std::make_unique<QuibCore>(fresh.paths(), prompter));
        form->show();
        QSignalSpy ended(form.get(), &TIrcMainForm::programEnded);
        trigger(*form, command);
        EXPECT_TRUE(form->exitRequested());
        EXPECT_EQ(ended.count(), 1);
        EXPECT_EQ(form->mainSock(), nullptr);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(IniFile(fresh.paths().settingsIni()).readInteger("MyInfo", "WindowWidth", -1),
                  300);
    }
}

TEST_F(MainFormTest, ConnectionMenuItemFollowsTheConnectionState) {
    Socket listener;
    ASSERT_EQ(listener.bindTo(0x7F000001, 0), 0);
    ASSERT_EQ(listener.listen(1), 0);
    std::unique_ptr<Socket> accepted;
    listener.setEventHandler([&](int event, int) {
        if (event == FD_ACCEPT) accepted = listener.accept();
    });

    auto form = startProgram();
    QAction* item = child<QAction>(*form, "ConnectToServer");
    MainSock& connection = *form->mainSock();
    ASSERT_TRUE(connection.StartConnect("127.0.0.1", std::to_string(listener.localPort())));
    EXPECT_EQ(item->text(), QStringLiteral("접속취소(&C)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.state() == ConnectionState::Connected; }));
    EXPECT_EQ(item->text(), QStringLiteral("접속끊기(&D)"));

    item->trigger();  // stands for the disconnect now
    EXPECT_EQ(connection.state(), ConnectionState::Idle);
    EXPECT_EQ(item->text(), QStringLiteral("접속(&C)"));

    // Cancelling a connect that never completes also comes back to idle.
    listener.close();
    ASSERT_TRUE(connection.StartConnect("127.0.0.1", "1"));
    EXPECT_EQ(item->text(), QStringLiteral("접속취소(&C)"));
    item->trigger();
    EXPECT_EQ(connection.state(), ConnectionState::Idle);
    EXPECT_EQ(item->text(), QStringLiteral("접속(&C)"));
}

// A name server that takes 5 s to answer: the windows go on meanwhile (a timer of the window
// thread keeps firing), the state line says so, and "접속취소" ends the wait for good.
TEST_F(MainFormTest, ASlowNameLookupLeavesTheWindowsAnsweringAndCancelEndsIt) {
    Socket listener;
    ASSERT_EQ(listener.bindTo(0x7F000001, 0), 0);
    ASSERT_EQ(listener.listen(1), 0);
    bool accepted = false;
    listener.setEventHandler([&](int event, int) {
        if (event == FD_ACCEPT) accepted = listener.accept() != nullptr;
    });
    const std::string port = std::to_string(listener.localPort());

    auto form = startProgram();
    MainSock& connection = *form->mainSock();
    // Shared with the lookup's thread.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    connection.connection().setAddressLookup([answered](const std::string&) {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        *answered = true;
        return std::vector<IpAddress>{IpAddress::fromIPv4(0x7F000001)};
    });
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
        ++ticks;
    });
    ticker.start();

    // As the connect dialog does: the profile names the server, then the connect starts.
    form->profile().serverAddress = "slow.test";
    form->profile().serverPort = port;
    ASSERT_TRUE(connection.StartConnect("slow.test", port));
    auto* stateLine = child<QLabel>(*form, "StaticText1");
    QAction* item = child<QAction>(*form, "ConnectToServer");
    EXPECT_EQ(stateLine->text(),
              QString::fromStdString("slow.test:" + port) + QStringLiteral(" 주소 찾는 중"));
    EXPECT_EQ(item->text(), QStringLiteral("접속취소(&C)"));

    QTest::qWait(2000);
    EXPECT_FALSE(answered->load());
    EXPECT_GE(ticks, 40);
    EXPECT_LT(longestGap, 500);
    EXPECT_EQ(connection.state(), ConnectionState::LookingUp);

    item->trigger();  // 접속취소
    EXPECT_EQ(connection.state(), ConnectionState::Idle);
    EXPECT_EQ(stateLine->text(), QStringLiteral("서버: 접속 안 됨"));
    EXPECT_EQ(item->text(), QStringLiteral("접속(&C)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->load(); }, 10000));
    QTest::qWait(300);  // the late answer arrives and is ignored
    EXPECT_EQ(connection.state(), ConnectionState::Idle);
    EXPECT_FALSE(accepted);
    EXPECT_LT(longestGap, 500);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainFormTest, JoinCommandEmptiesTheChannelBoxAndShowsTheDialogModally) {
    auto form = startProgram();
    auto* dialog = child<QDialog>(*form, "JoinForm");
    auto* box = child<QLineEdit>(*dialog, "ChannelJoin");
    box->setText("#left-over");
    bool seen = false;
    QTimer::singleShot(0, dialog, [&] {
        seen = true;
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isModal());
        EXPECT_TRUE(box->text().isEmpty());
        dialog->reject();
    });
    trigger(*form, "CmdJoin");
    EXPECT_TRUE(seen);
    EXPECT_EQ(sent(*form), "");
}

TEST_F(MainFormTest, StatusLabelsOpenTheNickChangerAndTheConnectDialogByMouseAndKeyboard) {
    auto form = startProgram();
    auto* nickLabel = child<QLabel>(*form, "StaticText2");
    auto* serverLabel = child<QLabel>(*form, "StaticText1");
    auto* connectDialog = child<QDialog>(*form, "IrcConnectForm");
    QWidget* nickChanger = form->nickChanger();
    ASSERT_TRUE(nickLabel && serverLabel && connectDialog && nickChanger);
    for (QLabel* label : {nickLabel, serverLabel}) {
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_NE(label->focusPolicy() & Qt::TabFocus, 0);
    }

    const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> inputs = {
        {"click", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }},
        {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }},
        {"Space", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }},
    };
    for (const auto& [name, press] : inputs) {
        SCOPED_TRACE(name);
        nickChanger->hide();
        press(nickLabel);
        EXPECT_TRUE(nickChanger->isVisible());
        nickChanger->hide();

        bool shown = false;
        QTimer::singleShot(0, connectDialog, [&] {
            shown = connectDialog->isVisible() && connectDialog->isModal();
            connectDialog->reject();
        });
        press(serverLabel);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(nickChanger->isVisible());
    }
    // A right click is no activation.
    QTest::mouseClick(nickLabel, Qt::RightButton);
    EXPECT_FALSE(nickChanger->isVisible());
}

// The keys that move between windows work from whichever window is in front: Ctrl+Tab and
// Ctrl+PgDn forward through the status window and the channel windows in the list's order,
// Ctrl+Shift+Tab and Ctrl+PgUp back, Alt+N to the n-th channel window, Ctrl+W closes (a channel
// window hides and stays joined).
TEST_F(MainFormTest, KeysStepThroughTheWindowsInTheListsOrder) {
    auto form = startProgram();
    form->debugStatus()->show();
    std::vector<QWidget*> channels;
    for (const char* name : {"#a", "#b"}) {
        channels.push_back(dynamic_cast<QWidget*>(form->mainSock()->Windows().add(name)->view.get()));
        form->joinedChannels().append(name);
        channels.back()->show();
    }
    QWidget* status = form->debugStatus();
    for (QWidget* window : channels) ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(status));
    status->raise();
    status->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(status));
    struct Step {
        QKeyCombination key;
        QWidget* expected;
    };
    const Step steps[] = {
        {Qt::CTRL | Qt::Key_Tab, channels[0]},
        {Qt::CTRL | Qt::Key_Tab, channels[1]},
        {Qt::CTRL | Qt::Key_PageDown, status},
        {Qt::CTRL | Qt::Key_PageUp, channels[1]},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, channels[0]},
        {Qt::ALT | Qt::Key_2, channels[1]},
        {Qt::ALT | Qt::Key_1, channels[0]},
    };
    for (const Step& step : steps) {
        QWidget* from = QApplication::activeWindow();
        ASSERT_NE(from, nullptr);
        QWidget* focus = from->focusWidget() ? from->focusWidget() : from;
        QTest::keyClick(focus, step.key.key(), step.key.keyboardModifiers());
        EXPECT_TRUE(QTest::qWaitForWindowActive(step.expected))
            << QKeySequence(step.key).toString().toStdString() << " from "
            << from->windowTitle().toStdString();
    }
    QTest::keyClick(channels[0]->focusWidget() ? channels[0]->focusWidget() : channels[0],
                    Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !channels[0]->isVisible(); }));
    EXPECT_NE(form->mainSock()->Windows().findByName("#a"), nullptr);  // still joined
    // Alt+1, typed in the window in front, brings the hidden window back.
    channels[1]->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(channels[1]));
    QTest::keyClick(channels[1], Qt::Key_1, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitForWindowActive(channels[0]));
}

}  // namespace
}  // namespace quib::test
