// The handlers against a real IRC server: what ngircd sends on a join, a mode query, a
// message, a voice and an own part reaches the channel window as it should.
#include <gtest/gtest.h>

#include <QTest>

#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"
#include "support/FakeChannelView.h"
#include "support/IrcTestClient.h"
#include "support/Ngircd.h"
#include "support/RecordingPrompter.h"
#include "support/TestApp.h"

namespace quib {
namespace {

TEST(HandlersWithNgircd, ChannelWindowFollowsJoinModesTalkVoiceAndPart) {
    test::ensureApplication();
    test::TempInstall install;
    ConnectionProfile profile;
    profile.nickName = "quibtest";
    profile.userId = "quibuser";
    profile.realName = "Quib Tester";
    profile.memberLines = 0;  // every join and part, in the plain look
    profile.nickColours = false;
    RecordingPrompter prompter;
    LineStore statusLog;
    JoinedChannelModel joined;
    test::FakeChannelWindowFactory factory;
    MainSock sock(SessionContext{profile, install.paths(), prompter, statusLog, joined, factory});
    auto window = [&]() {
        Channel* found = sock.Windows().findByName("#quib");
        return found ? static_cast<test::FakeChannelView*>(found->view.get()) : nullptr;
    };

    test::Ngircd server;
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    test::IrcTestClient peer;
    ASSERT_TRUE(peer.connectAndRegister(server.port(), "watcher"));
    ASSERT_TRUE(peer.sendLine("JOIN #quib"));
    ASSERT_TRUE(peer.waitForLine("JOIN :#quib").has_value());
    // ngircd shows the key to members, before the limit.
    ASSERT_TRUE(peer.sendLine("MODE #quib +ntkl sesame 10"));
    ASSERT_TRUE(peer.waitForLine("MODE #quib +ntkl sesame 10").has_value());

    ASSERT_TRUE(sock.CreateSocket());
    ASSERT_TRUE(sock.StartConnect("127.0.0.1", std::to_string(server.port())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sock.OwnNick() == "quibtest"; }, 10000));
    sock.Send("JOIN %s %s\r\n", "#quib", "sesame");

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window() && window()->memberCount == 2 && window()->state.limited(); },
        10000));
    test::FakeChannelView& w = *window();
    EXPECT_EQ(w.state.members().at(w.state.members().find("watcher")).caption, "@watcher");
    EXPECT_EQ(w.state.members().at(w.state.members().find("quibtest")).rank, Rank::Plain);
    EXPECT_EQ(w.state.limit(), "10");
    EXPECT_TRUE(w.state.keySet());
    EXPECT_TRUE(w.state.flag('n') && w.state.flag('t'));
    EXPECT_EQ(joined.count(), 1);

    ASSERT_TRUE(peer.sendLine("PRIVMSG #quib :hello quib"));
    ASSERT_TRUE(peer.sendLine("MODE #quib +v quibtest"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return w.state.members().at(w.state.members().find("quibtest")).rank == Rank::Voice;
        },
        10000));
    EXPECT_EQ(w.state.members().at(w.state.members().find("quibtest")).caption, "+quibtest");
    EXPECT_NE(std::find(w.lines.begin(), w.lines.end(), "\x02<watcher>\x02 hello quib\r\n"),
              w.lines.end());

    // ngircd echoes our part with an empty reason; the window must still close.
    sock.Send("PART %s\r\n", "#quib");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window() == nullptr; }, 10000));
    EXPECT_EQ(joined.count(), 0);
    sock.DisconnectExecute();
}

}  // namespace
}  // namespace quib
