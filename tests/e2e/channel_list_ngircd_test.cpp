// The channel list and the start-up connection against a real IRC server (ngircd on a loopback
// port).
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QTreeView>

#include "core/platform/Cp949.h"
#include "core/session/MainSock.h"
#include "support/ConnectedMainForm.h"
#include "support/IrcTestClient.h"
#include "support/RecordingPrompter.h"
#include "core/app/QuibCore.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/lists/TChannelListForm.h"

namespace quib::test {
namespace {

// The owner creates both channels and sets a topic before we connect, so the list has something to
// show.
TEST(ChannelListWithNgircd, BothChannelsArriveAndADoubleClickJoins) {
    ConnectedMainForm program;
    ASSERT_TRUE(program.server.isRunning()) << program.server.output().toStdString();
    IrcTestClient owner;
    ASSERT_TRUE(owner.connectAndRegister(program.server.port(), "owner"));
    for (const char* channel : {"#alpha", "#beta"}) {
        ASSERT_TRUE(owner.sendLine(std::string("JOIN ") + channel));
        ASSERT_TRUE(owner.waitForLine(std::string("JOIN :") + channel));
    }
    // The topic carries \x02 bold codes around the first word; the list must show it with those
    // codes removed.
    ASSERT_TRUE(owner.sendLine("TOPIC #beta :" + cp949::fromUtf8("\x02베타\x02 채널")));
    ASSERT_TRUE(owner.waitForLine("TOPIC #beta"));
    ASSERT_TRUE(program.connectAs("lister"));
    // The list is asked for only after registration, since the server answers LIST only then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.mainSock().registered(); }, 10000));

    // Waits until both rows are in and the list is no longer arriving, so the rows read below are
    // final.
    program.form().findChild<QAction*>("N1")->trigger();
    TChannelListForm* window = program.form().channelListForm();
    ASSERT_NE(window, nullptr);
    ChannelListModel& list = program.form().channelList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.rowCount() >= 2 && !list.arriving(); }, 10000))
        << list.rowCount();
    // ngircd lists its own &SERVER channel beside ours.
    int alpha = -1, beta = -1;
    // Rows are found by name, because their order is the server's and its own &SERVER channel is
    // among them.
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.entryAt(row).name == "#alpha") alpha = row;
        if (list.entryAt(row).name == "#beta") beta = row;
    }
    ASSERT_GE(alpha, 0);
    ASSERT_GE(beta, 0);
    // Only the owner is in #alpha, so the user count must be exactly one.
    EXPECT_EQ(list.entryAt(alpha).users, 1);
    EXPECT_EQ(list.entryAt(beta).topic, cp949::fromUtf8("베타 채널"));

    auto* table = window->findChild<QTreeView*>("ChannelTable");
    ASSERT_NE(table, nullptr);
    // Index of the #beta row in the view's model, used to aim the double-click at the middle of
    // its visible rectangle.
    const QModelIndex betaRow = table->model()->index(beta, 0);
    // Through the window, as the windowing system delivers it: press, release, press, release.
    QTest::mouseDClick(
        table->window()->windowHandle(), Qt::LeftButton, {},
        table->viewport()->mapTo(table->window(), table->visualRect(betaRow).center()));
    // The owner is in #beta, so our JOIN reaches it as a line from "lister!".
    ASSERT_TRUE(owner.waitForLine(":lister!"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.window("#beta") != nullptr; }, 10000));
    // Only the double-clicked channel is joined; #alpha gets no window.
    EXPECT_EQ(program.window("#alpha"), nullptr);
}

// No menu item is used: servers.ini and settings.ini alone must make the form connect at start.
TEST(ChannelListWithNgircd, AStartWithAutoConnectSetIsWelcomed) {
    ensureApplication();
    Ngircd server;
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    TempInstall install;
    install.writeFile("servers.ini", "[SERVER0]\r\nADDR=127.0.0.1\r\nPORT=" +
                                         std::to_string(server.port()) + "\r\n");
    // Server=SERVER0 picks the section written above, and AutoConnect=1 asks for the connection at
    // start-up.
    install.writeFile("settings.ini",
                      "[MyInfo]\r\nServer=SERVER0\r\nNickName=starter\r\nAltNickName=starter2\r\n"
                      "RealName=Auto\r\nAutoConnect=1\r\n");
    RecordingPrompter prompter;
    TIrcMainForm form(std::make_unique<QuibCore>(install.paths(), prompter));
    form.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form.mainSock()->registered() && form.mainSock()->OwnNick() == "starter"; },
        10000));
    // A start that goes through must not have shown the user any message.
    EXPECT_TRUE(prompter.messages.empty());
}

}  // namespace
}  // namespace quib::test
