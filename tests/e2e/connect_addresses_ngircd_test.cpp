// The server reached by every form of its address against a real ngircd on loopback: IPv6
// and IPv4 addresses in text, a name of both families, and a name whose first address refuses.
#include <gtest/gtest.h>

#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/Cp949.h"
#include "core/platform/HostLookup.h"
#include "core/session/AddressAttempts.h"
#include "support/MainSockHarness.h"
#include "support/Ngircd.h"

namespace quib {
namespace {

const IpAddress kLoopback4 = IpAddress::fromIPv4(0x7F000001);
const IpAddress kLoopback6 = *parseIPv6Address("::1");

bool statusHas(const test::MainSockHarness& h, const std::string& utf8) {
    return h.statusText().find(cp949::fromUtf8(utf8)) != std::string::npos;
}

TEST(AddressesWithNgircd, ConnectsByAddressesOfBothFamiliesAndByName) {
    test::Ngircd::Options options;
    options.bothFamilies = true;
    test::Ngircd server(options);
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    const uint16_t port = server.port();
    // What this machine's own resolver says of "localhost".
    const std::vector<IpAddress> localhost = resolveAllAddresses("localhost");
    ASSERT_FALSE(localhost.empty());

    struct Case {
        const char* host;
        // A hosts file of the test's own; none: the system's resolver.
        std::optional<std::vector<IpAddress>> hosts;
        IpAddress expected;
    };
    const Case cases[] = {
        {"::1", std::nullopt, kLoopback6},
        {"[::1]", std::nullopt, kLoopback6},
        {"127.0.0.1", std::nullopt, kLoopback4},
        {"localhost", std::nullopt, localhost.front()},
        // Both families under one name: the resolver's order is kept, IPv6 first or last.
        {"localhost", std::vector{kLoopback6, kLoopback4}, kLoopback6},
        {"localhost", std::vector{kLoopback4, kLoopback6}, kLoopback4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " -> " + formatIpAddress(c.expected));
        test::MainSockHarness h;
        if (c.hosts)
            h.sock.connection().setAddressLookup([c](const std::string& name) {
                return name == "localhost" ? *c.hosts : std::vector<IpAddress>{};
            });
        ASSERT_TRUE(h.sock.CreateSocket());
        ASSERT_TRUE(h.sock.StartConnect(c.host, std::to_string(port)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return h.sock.registered(); }, 10000)) << h.statusText();
        EXPECT_EQ(formatIpAddress(h.sock.localIpAddress()), formatIpAddress(c.expected));
        // Which address of a name connected (an address given as such needs no word).
        EXPECT_EQ(statusHas(h, addressWithPort(c.expected, port) + " 에 접속했습니다."),
                  !parseAddressLiteral(c.host))
            << h.statusText();
        // The server's view of us (USERHOST) names the address our DCC offers carry.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return statusHas(h, "DCC 요청에는 이 컴퓨터의 주소 " + formatIpAddress(c.expected) +
                                        " 를 씁니다");
            },
            5000))
            << h.statusText();
        EXPECT_TRUE(h.prompter.messages.empty());
    }
}

TEST(AddressesWithNgircd, ANameWhoseFirstAddressRefusesConnectsByTheSecond) {
    test::Ngircd::Options options;
    options.ipv6 = true;  // on ::1 only: 127.0.0.1 refuses on that port
    test::Ngircd server(options);
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    const uint16_t port = server.port();
    test::MainSockHarness h;
    h.sock.connection().setAddressLookup([](const std::string& name) {
        return name == "irc.dual.test" ? std::vector{kLoopback4, kLoopback6}
                                       : std::vector<IpAddress>{};
    });
    ASSERT_TRUE(h.sock.CreateSocket());
    ASSERT_TRUE(h.sock.StartConnect("irc.dual.test", std::to_string(port)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.sock.registered(); }, 10000)) << h.statusText();
    EXPECT_EQ(formatIpAddress(h.sock.localIpAddress()), "::1");
    const std::string p = std::to_string(port);
    const std::string status = h.statusText();
    const size_t refused =
        status.find(cp949::fromUtf8("127.0.0.1:" + p +
                                    " 에 접속하지 못했습니다: 연결이 거부되었습니다 (Connection "
                                    "refused). 다음 주소로 넘어갑니다."));
    const size_t connected = status.find(cp949::fromUtf8("[::1]:" + p + " 에 접속했습니다."));
    EXPECT_NE(refused, std::string::npos) << status;
    EXPECT_NE(connected, std::string::npos) << status;
    EXPECT_LT(refused, connected);
    EXPECT_TRUE(h.prompter.messages.empty());
}

}  // namespace
}  // namespace quib
