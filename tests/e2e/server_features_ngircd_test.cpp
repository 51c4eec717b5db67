// A real server that names five member statuses and a network: the whole program lists every
// status a member holds, keeps the others when one is taken, and shows the network's name.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "core/channel/ChannelState.h"
#include "core/session/MainSock.h"
#include "support/ConnectedMainForm.h"
#include "support/IrcTestClient.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/channel/TChanForm.h"

namespace quib::test {
namespace {

TEST(ServerFeaturesWithNgircd, FiveStatusesAndTheNetworkName) {
    Ngircd::Options options;
    options.network = "QuibNet";
    // Boss joins #five after quib and holds no channel status, yet sends the MODE lines below, so
    // the test relies on this option letting a server operator change channel modes.
    options.operCanUseMode = true;
    ConnectedMainForm program(options);
    ASSERT_TRUE(program.server.isRunning()) << program.server.output().toStdString();
    ASSERT_TRUE(program.connectAs("quib"));
    const ServerFeatures& features = *program.mainSock().features();
    ASSERT_TRUE(QTest::qWaitFor([&] { return features.network() == "QuibNet"; }, 10000));
    // The two strings pair up by position, highest status first: q with ~, a with &, o with @, h
    // with % and v with +.
    EXPECT_EQ(features.prefixes().modes, "qaohv");
    EXPECT_EQ(features.prefixes().symbols, "~&@%+");
    EXPECT_TRUE(program.form().windowTitle().contains(u"QuibNet"));

    TChanForm* window = program.joinAndWaitFor("#five", "quib");
    ASSERT_NE(window, nullptr);
    IrcTestClient boss;
    ASSERT_TRUE(boss.connectAndRegister(program.server.port(), "boss"));
    boss.sendLine(std::string("OPER ") + Ngircd::kOperName + " " + Ngircd::kOperPassword);
    // Waiting for the 381 reply keeps boss's MODE lines from reaching the server before the OPER
    // has taken effect.
    ASSERT_TRUE(boss.waitForLine(" 381 ").has_value());
    boss.sendLine("JOIN #five");
    IrcTestClient helper;
    ASSERT_TRUE(helper.connectAndRegister(program.server.port(), "helper"));
    helper.sendLine("JOIN #five");
    // Waiting until helper is listed makes sure the MODE changes below act on members the program
    // already shows.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->channel().members().find("helper") >= 0; }, 10000));

    const NickListModel& members = window->channel().members();
    auto statusesOf = [&](const char* nick) {
        const int row = members.find(nick);
        return row < 0 ? std::string("(not listed)") : members.statusesAt(row);
    };
    // Quib already holds @ as the channel's first member, so granting q, a, h and v is expected to
    // leave all five statuses, "~&@%+".
    boss.sendLine("MODE #five +qahv quib quib quib quib");
    boss.sendLine("MODE #five +h helper");
    // Boss sends both MODE lines over one connection, so once helper shows % the earlier change
    // for quib has been relayed too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusesOf("helper") == "%"; }, 10000))
        << statusesOf("helper");
    EXPECT_EQ(statusesOf("quib"), "~&@%+");
    // The caption carries only the highest status symbol the member holds.
    EXPECT_EQ(members.at(members.find("quib")).caption, "~quib");

    // Removing q and o from "~&@%+" should leave "&%+", still highest first, and the caption drops
    // to "&".
    boss.sendLine("MODE #five -qo quib quib");
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusesOf("quib") == "&%+"; }, 10000))
        << statusesOf("quib");
    EXPECT_EQ(members.at(members.find("quib")).caption, "&quib");
    // Highest status first: the admin, the half-operator, then the rest by name.
    EXPECT_EQ(members.nickAt(0), "quib");
    EXPECT_EQ(members.nickAt(1), "helper");
}

}  // namespace
}  // namespace quib::test
