// The way to the server: a name looked up off the window thread (here a stand-in lookup), its
// addresses tried in turn (the next after a refusal or an unanswered connect), and "접속취소"
// during the lookup.
#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/Cp949.h"
#include "core/platform/HostLookup.h"
#include "core/session/ConnectionStatusText.h"
#include "support/LoopbackServer.h"
#include "support/MainSockHarness.h"
#include "support/SilentListener.h"

namespace quib {
namespace {

using test::LoopbackServer;
using test::MainSockHarness;
using test::SilentListener;

// The text must parse as a dotted IPv4 address, because the parse result is dereferenced without a
// check.
IpAddress v4(const char* dotted) {
    return IpAddress::fromIPv4(*parseDottedAddress(dotted));
}

// The lookup ignores the name it is given and returns its own copy of the list on every call. An
// empty list stands for a name with no addresses, as the reconnection test uses it.
AddressLookup answering(std::vector<IpAddress> addresses) {
    return [addresses](const std::string&) { return addresses; };
}

// The status lines hold each of the texts, in this order.
void expectInOrder(const MainSockHarness& h, const std::vector<std::string>& utf8Texts) {
    // The status text is kept in CP949, so each UTF-8 text is converted before it is searched for.
    const std::string status = h.statusText();
    size_t at = 0;
    for (const std::string& text : utf8Texts) {
        const size_t found = status.find(cp949::fromUtf8(text), at);
        ASSERT_NE(found, std::string::npos) << text << "\n--- status:\n" << status;
        // Each search starts one past the previous match, so the texts must appear in the given
        // order. For example, if the first text is found at 10, the second is searched from 11.
        at = found + 1;
    }
}

// The lookup blocks until the test releases it, so cancelling happens while the connection is
// still in LookingUp.
TEST(ConnectionAddresses, CancelDuringTheLookupDropsItsLateAnswer) {
    MainSockHarness h;
    LoopbackServer server;
    const std::string port = std::to_string(server.port());
    // Shared with the lookup's thread, which may outlive the test.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Both flags are held through shared pointers copied into the lambda, so the lookup thread can
    // still touch them after the test ends.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    h.sock.connection().setAddressLookup([release, answered](const std::string&) {
        // The loop runs at most 2000 steps of 5 ms, so an unreleased lookup answers by itself
        // after about ten seconds.
        for (int i = 0; i < 2000 && !*release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        *answered = true;
        return std::vector<IpAddress>{v4("127.0.0.1")};
    });
    ASSERT_TRUE(h.sock.CreateSocket());
    ASSERT_TRUE(h.sock.StartConnect("irc.test", port));
    EXPECT_EQ(h.sock.state(), ConnectionState::LookingUp);
    EXPECT_EQ(connectionStatusText(h.sock.state(), "irc.test", port, 0, false),
              cp949::fromUtf8("irc.test:" + port + " 주소 찾는 중"));

    h.sock.CancelConnectExecute();
    EXPECT_EQ(h.sock.state(), ConnectionState::Idle);
    *release = true;
    // Only after the lookup has answered can the test show that its late result is dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->load(); }));
    QTest::qWait(100);  // the answer, had it been taken, would connect now
    EXPECT_EQ(h.sock.state(), ConnectionState::Idle);
    EXPECT_FALSE(server.accept(200));
    // Only two state changes are recorded, so the late answer never started a connect.
    EXPECT_EQ(h.states, (std::vector{ConnectionState::LookingUp, ConnectionState::Idle}));

    // The next attempt looks the name up again and connects.
    h.sock.connection().setAddressLookup(answering({v4("127.0.0.1")}));
    ASSERT_TRUE(h.sock.StartConnect("irc.test", port));
    ASSERT_TRUE(h.waitForState(ConnectionState::Connected)) << h.statusText();
    ASSERT_TRUE(server.accept());
    EXPECT_TRUE(server.connection().waitForLine("NICK quibtest").has_value());
    expectInOrder(h, {"127.0.0.1:" + port + " 에 접속했습니다."});
}

TEST(ConnectionAddresses, ANameWithoutAddressesDuringReconnectionWaitsForTheNextAttempt) {
    MainSockHarness h;
    LoopbackServer server;
    h.sock.connection().setAddressLookup(answering({v4("127.0.0.1")}));
    ASSERT_TRUE(h.sock.CreateSocket());
    ASSERT_TRUE(h.sock.StartConnect("irc.test", std::to_string(server.port())));
    ASSERT_TRUE(server.accept());
    auto& peer = server.connection();
    ASSERT_TRUE(peer.waitForLine("USER").has_value());
    ASSERT_TRUE(peer.send(":irc.test 001 quibtest :Welcome\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.sock.registered(); })) << h.statusText();

    // The name has gone from the name server when the connection drops.
    h.sock.connection().setAddressLookup(answering({}));
    peer.close();
    ASSERT_TRUE(h.waitForState(ConnectionState::ReconnectWait));
    // In this setup, two ticks end the first reconnect wait and start a new lookup.
    ASSERT_TRUE(h.ticker.tick());
    ASSERT_TRUE(h.ticker.tick());
    EXPECT_EQ(h.sock.state(), ConnectionState::LookingUp);
    ASSERT_TRUE(h.waitForState(ConnectionState::ReconnectWait)) << h.statusText();
    expectInOrder(h, {"접속실패.. 주소를 찾을수 없습니다.", "4초 뒤에 다시 접속합니다."});
    EXPECT_TRUE(h.ticker.running());
    // After the failed lookup a fresh four-second wait begins, matching the "4초" note above.
    EXPECT_EQ(h.sock.reconnectSecondsLeft(), 4);
    // A lookup that fails during reconnection shows no prompt; it is only noted in the status
    // window.
    EXPECT_TRUE(h.prompter.messages.empty());

    // Back in the name server: the next attempt connects.
    h.sock.connection().setAddressLookup(answering({v4("127.0.0.1")}));
    // Four ticks run out the four-second wait, and the restored lookup lets this attempt connect.
    for (int i = 0; i < 4; ++i) h.ticker.tick();
    ASSERT_TRUE(server.accept()) << h.statusText();
    EXPECT_TRUE(server.connection().waitForLine("NICK quibtest").has_value());
}

TEST(ConnectionAddresses, EveryAddressIsTriedInTurnUntilOneTakesTheConnection) {
    // Each round runs one of the four cases with a fresh harness and server, so no state carries
    // over between cases.
    for (int round = 0; round < 4; ++round) {
        MainSockHarness h;
        LoopbackServer server;  // 127.0.0.1
        const uint16_t port = server.port();
        const std::string p = ":" + std::to_string(port);
        SilentListener silent("127.0.0.2", port);
        ASSERT_TRUE(silent.isSilent());
        // Nothing listens on 127.0.0.3 and 127.0.0.4: refused.
        struct Case {
            const char* name;
            std::vector<IpAddress> addresses;
            ConnectionState end;
            std::vector<std::string> notes;
        };
        const Case cases[] = {
            {"refused, then one that answers",
             {v4("127.0.0.3"), v4("127.0.0.1")},
             ConnectionState::Connected,
             {"127.0.0.3" + p + " 에 접속을 시도합니다 (주소 1/2).",
              "127.0.0.3" + p +
                  " 에 접속하지 못했습니다: 연결이 거부되었습니다 (Connection refused). 다음 "
                  "주소로 넘어갑니다.",
              "127.0.0.1" + p + " 에 접속을 시도합니다 (주소 2/2).",
              "127.0.0.1" + p + " 에 접속했습니다."}},
            {"unanswered, then one that answers",
             {v4("127.0.0.2"), v4("127.0.0.1")},
             ConnectionState::Connected,
             {"127.0.0.2" + p + " 에 접속을 시도합니다 (주소 1/2).",
              "127.0.0.2" + p + " 에서 답이 없어 다음 주소로 넘어갑니다.",
              "127.0.0.1" + p + " 에 접속을 시도합니다 (주소 2/2).",
              "127.0.0.1" + p + " 에 접속했습니다."}},
            {"every one refused",
             {v4("127.0.0.3"), v4("127.0.0.4")},
             ConnectionState::Idle,
             {"127.0.0.3" + p +
                  " 에 접속하지 못했습니다: 연결이 거부되었습니다 (Connection refused). 다음 "
                  "주소로 넘어갑니다.",
              "127.0.0.4" + p + " 에 접속을 시도합니다 (주소 2/2)."}},
            // The last address has no other to give way to: it waits for the system.
            {"only an unanswered one",
             {v4("127.0.0.2")},
             ConnectionState::Connecting,
             {"127.0.0.2" + p + " 에 접속을 시도합니다."}},
        };
        const Case& c = cases[round];
        SCOPED_TRACE(c.name);
        h.sock.connection().setAddressLookup(answering(c.addresses));
        // After this long with no answer, the connect moves on to the next address.
        h.sock.connection().setAddressAnswerWait(std::chrono::milliseconds(300));
        ASSERT_TRUE(h.sock.CreateSocket());
        ASSERT_TRUE(h.sock.StartConnect("irc.test", std::to_string(port)));
        // The last address has nowhere to go, so 900 ms, three times the answer wait, must pass
        // without Idle and without the "답이 없어" note; cancelling then ends the round.
        if (c.end == ConnectionState::Connecting) {
            ASSERT_TRUE(h.waitForState(ConnectionState::Connecting));
            EXPECT_FALSE(h.waitForState(ConnectionState::Idle, 900)) << h.statusText();
            EXPECT_EQ(h.statusText().find(cp949::fromUtf8("답이 없어")), std::string::npos);
            h.sock.CancelConnectExecute();
        } else {
            ASSERT_TRUE(h.waitForState(c.end)) << h.statusText();
        }
        expectInOrder(h, c.notes);
        if (c.end == ConnectionState::Connected) {
            ASSERT_TRUE(server.accept());
            EXPECT_TRUE(server.connection().waitForLine("NICK quibtest").has_value());
            EXPECT_TRUE(h.prompter.messages.empty());
            // The connect given up on never comes back to disturb this one.
            QTest::qWait(400);
            EXPECT_EQ(h.sock.state(), ConnectionState::Connected);
        }
        if (c.end == ConnectionState::Idle) {
            // When every address fails, exactly one prompt is shown, carrying the last address's
            // error.
            ASSERT_EQ(h.prompter.messages.size(), 1u);
            EXPECT_EQ(
                h.prompter.messages[0].text,
                cp949::fromUtf8(
                    "서버에 연결하지 못했습니다: 연결이 거부되었습니다 (Connection refused)"));
            // Moving from one address to the next records no state of its own; the states go
            // straight from Connecting to Idle.
            EXPECT_EQ(h.states, (std::vector{ConnectionState::LookingUp,
                                             ConnectionState::Connecting, ConnectionState::Idle}));
        }
    }
}

}  // namespace
}  // namespace quib
