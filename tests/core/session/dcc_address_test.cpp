// The address DCC offers carry: the user's, or the public one the server sees us at, else the
// local one.  Addresses that are not loopback only ever appear in offer text; nothing connects.
#include <QTest>

#include "core/dcc/DccAddress.h"
#include "core/dcc/DccCtcp.h"
#include "core/platform/HostLookup.h"
#include "core/platform/Socket.h"
#include "support/MainSockHarness.h"

namespace quib::test {
namespace {

TEST(DccAddressRules, OnlyPublicAddressesAreReachable) {
    struct Row {
        const char* address;
        bool reachable;
    };
    const Row rows[] = {
        {"203.0.113.7", true},  {"8.8.8.8", true},         {"198.51.100.1", true},
        {"100.63.255.255", true}, {"100.128.0.1", true},   {"172.15.255.255", true},
        {"172.32.0.1", true},   {"223.255.255.255", true}, {"0.1.2.3", false},
        {"10.0.0.1", false},    {"100.64.0.1", false},     {"100.127.255.255", false},
        {"127.0.0.1", false},   {"127.255.0.9", false},    {"169.254.1.1", false},
        {"172.16.0.1", false},  {"172.31.255.255", false}, {"192.168.0.10", false},
        {"224.0.0.1", false},   {"239.1.1.1", false},      {"240.0.0.1", false},
        {"255.255.255.255", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isPublicIPv4(*parseDottedAddress(row.address)), row.reachable) << row.address;
}

// Our offers go passive when the user says so, or when the only address we have is private
// and the server's view gave nothing better.  Addresses here are only compared, never used.
TEST(DccAddressRules, OffersArePassiveBehindARouterWithNothingBetterKnown) {
    struct Row {
        bool chosen;
        const char* serverView;  // "" : none
        const char* local;
        bool passive;
    };
    const Row rows[] = {
        {false, "", "192.168.0.10", true},   {false, "", "10.1.2.3", true},
        {false, "", "172.16.0.1", true},     {false, "", "100.64.0.1", true},
        {false, "", "127.0.0.1", false},     {false, "", "203.0.113.7", false},
        {false, "", "172.32.0.1", false},    {false, "203.0.113.7", "192.168.0.10", false},
        {false, "", "::1", false},           {false, "", "2001:db8::5", false},
        {false, "", "::ffff:192.168.0.10", true},
        {true, "", "127.0.0.1", true},       {true, "203.0.113.7", "192.168.0.10", true},
    };
    for (const Row& row : rows) {
        const uint32_t view = *row.serverView ? *parseDottedAddress(row.serverView) : 0;
        const IpAddress local = parseDottedAddress(row.local)
                                    ? IpAddress::fromIPv4(*parseDottedAddress(row.local))
                                    : *parseIPv6Address(row.local);
        EXPECT_EQ(dccOffersPassive(row.chosen, view, local), row.passive)
            << row.local << " view " << row.serverView << (row.chosen ? " chosen" : "");
    }
}

class OfferAddress : public HandlerFixture {
protected:
    void welcome() {
        feed(":irc.test 001 me :Welcome");
        welcomeLines = sent();
    }
    // What an offer of ours would say, as the DCC engines build it.
    std::string chatOffer() {
        const std::optional<IpAddress> address = ownDccAddress(sock);
        return address ? dccChatRequest("bob", *address, 15917) : std::string();
    }
    std::string welcomeLines;
};

TEST_F(OfferAddress, AfterTheWelcomeThePublicViewOfTheServerIsCarried) {
    welcome();
    EXPECT_NE(welcomeLines.find("USERHOST me\r\n"), std::string::npos) << welcomeLines;
    EXPECT_EQ(sock.dccAddress(), 0u);

    // Another nick's entry says nothing of us; ours, marked as operator and away, does.
    feed(":irc.test 302 me :bob=+u@203.0.113.9 ME*=-~me@203.0.113.7");
    EXPECT_EQ(sock.dccAddress(), *parseDottedAddress("203.0.113.7"));
    EXPECT_NE(chatOffer().find(" 3405803783 15917"), std::string::npos) << chatOffer();
    EXPECT_NE(statusText().find("203.0.113.7"), std::string::npos) << statusText();

    // A private address is no use to a peer outside: the local address again.
    feed(":irc.test 302 me :me=+u@192.168.1.5");
    EXPECT_EQ(sock.dccAddress(), 0u);
    EXPECT_NE(statusText().find(k("닿을 수 없는 주소")), std::string::npos) << statusText();

    // The user's own address goes before anything the server says.
    profile.dccAddress = "198.51.100.20";
    feed(":irc.test 302 me :me=+u@203.0.113.7");
    EXPECT_EQ(sock.dccAddress(), *parseDottedAddress("198.51.100.20"));
    EXPECT_NE(chatOffer().find(" 3325256724 15917"), std::string::npos) << chatOffer();
}

TEST_F(OfferAddress, AHostNameIsLookedUpWithoutWaiting) {
    welcome();
    feed(":irc.test 302 me :me=+u@localhost");
    // The answer comes later through the event loop; loopback is no public address.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return statusText().find("localhost") != std::string::npos; }, 10000));
    EXPECT_EQ(sock.dccAddress(), 0u);

    // A lookup of an older connection changes nothing once a new one has begun.
    feed(":irc.test 302 me :me=+u@localhost");
    sock.CreateSocket();
    const size_t before = statusText().size();
    QTest::qWait(300);
    EXPECT_EQ(statusText().size(), before);
}

TEST_F(OfferAddress, ANameWithIPv6AddressesOnlyIsOurOwnAddressNotAFailedLookup) {
    sock.connection().setAddressLookup([](const std::string&) {
        return std::vector<IpAddress>{*parseIPv6Address("::1")};
    });
    welcome();
    feed(":irc.test 302 me :me=+u@v6only.test");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return statusText().find("v6only.test") != std::string::npos; }, 10000));
    EXPECT_NE(statusText().find(k("(서버가 본 주소 v6only.test)")), std::string::npos)
        << statusText();
    EXPECT_EQ(statusText().find(k("찾지 못했습니다")), std::string::npos) << statusText();
    EXPECT_EQ(sock.dccAddress(), 0u);
}

TEST_F(OfferAddress, OffersListenInTheRangeTheUserForwarded) {
    struct Row {
        int first, last;
        DccPortRange expected;
    };
    const Row rows[] = {
        {0, 0, kFilePorts},            // the program's own
        {15500, 15510, {15500, 15510, false}},
        {15600, 15600, {15600, 15600, false}},
        {80, 90, kFilePorts},          // below 1024: not for a listener without rights
        {15510, 15500, kFilePorts},    // backwards
        {0, 15510, kFilePorts},
    };
    for (const Row& row : rows) {
        profile.dccPortFirst = row.first;
        profile.dccPortLast = row.last;
        const DccPortRange got = effectiveDccPorts(sock, kFilePorts);
        EXPECT_EQ(got.first, row.expected.first) << row.first << "-" << row.last;
        EXPECT_EQ(got.last, row.expected.last) << row.first << "-" << row.last;
    }
    // A chat offer keeps its own way of binding, in the user's range.
    profile.dccPortFirst = 15520;
    profile.dccPortLast = 15529;
    EXPECT_TRUE(effectiveDccPorts(sock, kChatPorts).reuseAddress);
    DccListenResult listening = listenOnFreePort(effectiveDccPorts(sock, kChatPorts));
    ASSERT_NE(listening.socket, nullptr) << listening.error;
    EXPECT_GE(listening.port, 15520);
    EXPECT_LE(listening.port, 15529);
}

}  // namespace
}  // namespace quib::test
