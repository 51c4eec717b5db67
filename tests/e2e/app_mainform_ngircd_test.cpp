// The whole main window against a real IRC server (ngircd on a loopback port), with a second
// scripted client in the channel.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/app/QuibCore.h"
#include "support/RecordingPrompter.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/channel/TDebugStatus.h"
#include "ui/channel/TQuery.h"
#include "support/IrcTestClient.h"
#include "support/Ngircd.h"
#include "support/TestApp.h"

namespace quib::test {
namespace {

// Scans every stored line from the first, so a line that scrolled past earlier still counts.
bool logContains(const LineStore& log, const QString& text) {
    for (int64_t i = 0; i < log.lineCount(); ++i)
        if (log.text(i).contains(text)) return true;
    return false;
}

TEST(MainFormWithNgircd, ConnectsJoinsFromTheStatusWindowWhispersAndQuits) {
    ensureApplication();
    Ngircd server;
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    // The peer is in #x before we are, so the server relays our JOIN, our private message and our
    // QUIT to it.
    IrcTestClient peer;
    ASSERT_TRUE(peer.connectAndRegister(server.port(), "watcher"));
    ASSERT_TRUE(peer.sendLine("JOIN #x"));
    ASSERT_TRUE(peer.waitForLine("JOIN :#x").has_value());

    TempInstall install;
    RecordingPrompter prompter;
    TIrcMainForm form(std::make_unique<QuibCore>(install.paths(), prompter));
    form.show();
    auto* connectItem = form.findChild<QAction*>("ConnectToServer");
    ASSERT_NE(connectItem, nullptr);
    // The profile is filled in before connecting, because registration sends these names.
    form.profile().nickName = "quibapp";
    form.profile().userId = "quibuser";
    form.profile().realName = "Quib App";
    MainSock& connection = *form.mainSock();
    // The connection starts through MainSock itself; the menu item's caption must still follow the
    // state.
    ASSERT_TRUE(connection.StartConnect("127.0.0.1", std::to_string(server.port())));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return connection.state() == ConnectionState::Connected; }, 10000));
    EXPECT_EQ(connectItem->text(), QStringLiteral("접속끊기(&D)"));
    // Registration is done once the server's 001 welcome reaches the status log.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return logContains(form.statusLog(), ":irc.test.local 001 quibapp :"); }, 10000));

    // A raw command typed in the status window reaches the server and joins the channel.
    auto* commandLine = form.debugStatus()->findChild<QLineEdit*>("CommandLine");
    ASSERT_NE(commandLine, nullptr);
    commandLine->setText("/JOIN #x");
    QTest::keyClick(commandLine, Qt::Key_Return);
    auto joined = peer.waitForLine("JOIN :#x");
    ASSERT_TRUE(joined.has_value());
    // rfind with a start of 0 only matches at the front, so the JOIN must come from our nick's
    // prefix.
    EXPECT_EQ(joined->rfind(":quibapp!", 0), 0u) << *joined;
    // Our only channel must sit at index 0 of the joined list, and a channel window must exist for
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.joinedChannels().findExact("#x") == 0; }, 10000));
    EXPECT_NE(connection.Windows().findByName("#x"), nullptr);

    TQuery query(connection, &form);
    query.setTargetNick("watcher");
    query.show();
    query.findChild<QLineEdit*>("RichEdit1")->setText("several words, one message");
    query.findChild<QPushButton*>("Button1")->click();
    auto whisper = peer.waitForLine(" PRIVMSG watcher :");
    ASSERT_TRUE(whisper.has_value());
    EXPECT_EQ(whisper->rfind(":quibapp!", 0), 0u) << *whisper;
    EXPECT_NE(whisper->find(" PRIVMSG watcher :several words, one message"), std::string::npos)
        << *whisper;

    // The same menu item now disconnects: the state is Idle right after the trigger, the joined
    // list is emptied, and the server relays our QUIT to the peer.
    connectItem->trigger();
    EXPECT_EQ(connection.state(), ConnectionState::Idle);
    EXPECT_EQ(connectItem->text(), QStringLiteral("접속(&C)"));
    EXPECT_EQ(form.joinedChannels().count(), 0);
    auto quit = peer.waitForLine(" QUIT ");
    ASSERT_TRUE(quit.has_value());
    EXPECT_EQ(quit->rfind(":quibapp!", 0), 0u) << *quit;
}

}  // namespace
}  // namespace quib::test
