// The server connection against a real IRC server (ngircd on a loopback port), with a second
// scripted client watching from a channel.
#include <gtest/gtest.h>

#include <QTest>

#include "core/platform/IniFile.h"
#include "support/IrcTestClient.h"
#include "support/MainSockHarness.h"
#include "support/Ngircd.h"

namespace quib {
namespace {

TEST(SessionWithNgircd, RegistersTalksAndQuits) {
    test::MainSockHarness h;
    test::Ngircd server;
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();

    test::IrcTestClient peer;
    ASSERT_TRUE(peer.connectAndRegister(server.port(), "watcher"));
    ASSERT_TRUE(peer.sendLine("JOIN #quib"));
    // Watcher must see its own join before quibtest joins; otherwise the JOIN line awaited after
    // quibtest joins could be watcher's own.
    ASSERT_TRUE(peer.waitForLine("JOIN :#quib").has_value());

    ASSERT_TRUE(h.sock.CreateSocket());
    ASSERT_TRUE(h.sock.StartConnect("127.0.0.1", std::to_string(server.port())));
    ASSERT_TRUE(h.waitForState(ConnectionState::Connected));
    // The 001 welcome addressed to quibtest shows that registration used the nickname from the
    // harness profile.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return h.statusText().find(":irc.test.local 001 quibtest :") != std::string::npos; },
        10000))
        << h.statusText();

    h.sock.Send("JOIN %s\r\n", "#quib");
    auto joined = peer.waitForLine("JOIN :#quib");
    ASSERT_TRUE(joined.has_value());
    // An rfind at position 0 is a prefix test: the relayed JOIN must start with quibtest's nick
    // and user.
    EXPECT_EQ(joined->rfind(":quibtest!~quibuser@", 0), 0u) << *joined;

    h.sock.Send("PRIVMSG #quib :%s\r\n", "hello from quib");
    EXPECT_TRUE(peer.waitForLine("PRIVMSG #quib :hello from quib").has_value());

    peer.sendLine("PRIVMSG #quib :hello back");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return h.statusText().find("PRIVMSG #quib :hello back") != std::string::npos; },
        10000))
        << h.statusText();

    h.sock.DisconnectExecute();
    // Disconnecting reaches Idle at once, since the state is checked without any wait.
    EXPECT_EQ(h.sock.state(), ConnectionState::Idle);
    auto quit = peer.waitForLine(" QUIT ");
    ASSERT_TRUE(quit.has_value());
    // The quit text is read from the peer's copy of the QUIT, so it shows what the server relayed.
    EXPECT_NE(quit->find("Quib Version Alpha 1"), std::string::npos) << *quit;
    // After the session ends, the nickname it used is the one stored under MyInfo in settings.ini.
    EXPECT_EQ(IniFile(h.install.paths().settingsIni()).readString("MyInfo", "NickName", ""),
              "quibtest");
}

}  // namespace
}  // namespace quib
