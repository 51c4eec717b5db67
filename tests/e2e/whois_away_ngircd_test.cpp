// WHOIS and away against a real IRC server: the replies ngircd sends for a member who is away
// become one block in the channel that asked, "/away" is confirmed in the status window and
// changes our state, and a partner's away message shows once in their private window however
// many messages we send.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>

#include "core/channel/CommandLineWindow.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/channel/TypedLine.h"
#include "core/platform/Cp949.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"
#include "support/FakeChannelView.h"
#include "support/FakePrivateView.h"
#include "support/IrcTestClient.h"
#include "support/Ngircd.h"
#include "support/RecordingPrompter.h"
#include "support/TestApp.h"

namespace quib {
namespace {

class StatusWindow : public CommandLineWindow {
public:
    std::string messageTarget() const override { return {}; }
    void showLine(std::string_view) override {}
    void clearOutput() override {}
    void openQuery(const std::string&) override {}
    bool showInQuery(const std::string&, std::string_view) override { return false; }
};

std::string k(const char* utf8) {
    return cp949::fromUtf8(utf8);
}

std::string logText(const LineStore& log) {
    std::string text;
    for (int64_t i = 0; i < log.lineCount(); ++i) text += log.text(i).toStdString() + "\n";
    return text;
}

int linesContaining(const LineStore& log, const QString& text) {
    int found = 0;
    for (int64_t i = 0; i < log.lineCount(); ++i) found += log.text(i).contains(text) ? 1 : 0;
    return found;
}

TEST(WhoisAwayWithNgircd, WhoisBlockAwayStateAndAwayRepliesOnce) {
    test::ensureApplication();
    test::TempInstall install;
    ConnectionProfile profile;
    profile.nickName = "quibtest";
    profile.userId = "quibuser";
    profile.realName = "Quib Tester";
    RecordingPrompter prompter;
    LineStore statusLog;
    JoinedChannelModel joined;
    test::FakeChannelWindowFactory factory;
    test::FakePrivateWindowFactory privateFactory;
    MainSock sock(SessionContext{profile, install.paths(), prompter, statusLog, joined, factory,
                                 &privateFactory});
    std::vector<bool> awayStates;
    QObject::connect(&sock, &MainSock::awayChanged, [&](bool away) { awayStates.push_back(away); });

    test::Ngircd server;
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    test::IrcTestClient peer;
    ASSERT_TRUE(peer.connectAndRegister(server.port(), "watcher"));
    ASSERT_TRUE(peer.sendLine("JOIN #quib"));
    ASSERT_TRUE(peer.waitForLine("JOIN :#quib").has_value());
    ASSERT_TRUE(peer.sendLine("AWAY :out for lunch"));
    ASSERT_TRUE(peer.waitForLine(" 306 ").has_value());

    ASSERT_TRUE(sock.CreateSocket());
    ASSERT_TRUE(sock.StartConnect("127.0.0.1", std::to_string(server.port())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sock.OwnNick() == "quibtest"; }, 10000));
    sock.Send("JOIN %s\r\n", "#quib");
    auto window = [&]() {
        Channel* found = sock.Windows().findByName("#quib");
        return found ? static_cast<test::FakeChannelView*>(found->view.get()) : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return window() && window()->memberCount == 2; }, 10000));

    // WHOIS from the channel's member list.
    window()->lines.clear();
    sock.askWhois("watcher", "#quib");
    const std::string head =
        "\x03"
        "3" +
        k("*** watcher 님의 정보 (WHOIS) ***") + "\r\n";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window()->lines.empty(); }, 10000));
    const std::vector<std::string>& block = window()->lines;
    EXPECT_EQ(block.front(), head);
    auto has = [&](const std::string& part) {
        return std::any_of(block.begin(), block.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    };
    EXPECT_TRUE(has(k("주소: ~watcher@")) || has(k("주소: watcher@"))) << block[1];
    EXPECT_TRUE(has(k("채널: @#quib")));
    EXPECT_TRUE(has(k("서버: ")));
    EXPECT_TRUE(has(k("자리비움: out for lunch")));
    EXPECT_TRUE(has(k("유휴 시간: ")));
    EXPECT_TRUE(has(k("접속 시각: ")));
    // Nothing of it went to the status window as a readable line, only the raw replies.
    EXPECT_EQ(linesContaining(statusLog, QStringLiteral("님의 정보")), 0);

    // Our own away, confirmed by the server.
    StatusWindow status;
    TypedLine::runCommand(sock, status, {}, k("away 잠시 자리 비움"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sock.away(); }, 10000));
    EXPECT_EQ(linesContaining(statusLog, QStringLiteral("자리비움 상태가 되었습니다")), 1);
    TypedLine::runCommand(sock, status, {}, "away");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sock.away(); }, 10000));
    EXPECT_EQ(linesContaining(statusLog, QStringLiteral("자리비움이 해제되었습니다")), 1);
    EXPECT_EQ(awayStates, (std::vector<bool>{true, false}));

    // Three messages to the away partner: three 301 replies (beside the one of the WHOIS), one
    // line in the window.
    test::FakePrivateView& partner =
        static_cast<test::FakePrivateView&>(sock.privateWindows()->open("watcher"));
    for (const char* text : {"one", "two", "three"}) sock.Send("PRIVMSG watcher :%s\r\n", text);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return linesContaining(statusLog, QStringLiteral(" 301 quibtest watcher ")) == 4; },
        10000))
        << logText(statusLog);
    EXPECT_EQ(
        partner.ownLines,
        std::vector<std::string>{"\x03"
                                 "3" +
                                 k("*** watcher 님은 자리를 비웠습니다: out for lunch") + "\r\n"});
    sock.DisconnectExecute();
}

}  // namespace
}  // namespace quib
