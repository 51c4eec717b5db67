// The words of DCC on the wire, apart from the offer handling: the lines our offers and replies
// send, received addresses in their dotted form, and the endpoints an offer may make us
// connect to.
#include <gtest/gtest.h>

#include "core/dcc/DccAddress.h"
#include "core/dcc/DccCtcp.h"
#include "core/platform/HostLookup.h"
#include "core/platform/IpAddress.h"

namespace quib::test {
namespace {

// Where an offer may make us connect.  Only loopback addresses are accepted here; the others
// are refused, and nothing in these tests connects anywhere.
TEST(DccOffers, EndpointRefusals) {
    using R = DccEndpointRefusal;
    const IpAddress onLoopback = IpAddress::fromIPv4(0x7F000001);
    // An address off loopback. It is used for the rows where our own connection is elsewhere,
    // which refuses a loopback offer.
    const IpAddress elsewhere = IpAddress::fromIPv4(0x0A000001);  // never connected to
    // The all-zero address is used for the case of no connection at all. It refuses even an offer
    // for 127.0.0.1.
    const IpAddress none = IpAddress::fromIPv4(0);
    // IPv6 loopback as our side. An IPv4 loopback offer is still accepted from it, as the seventh
    // row shows.
    const IpAddress sixLoopback = *parseIPv6Address("::1");
    const IpAddress sixElsewhere = *parseIPv6Address("2001:db8::7");  // never connected to
    // One offer as received: the address and port text exactly as the words arrived, whether a
    // token follows the port, the local address of our connection, and the refusal expected, where
    // None means the endpoint may be used.
    const struct {
        const char* address;
        const char* port;
        bool token;
        IpAddress ours;
        R refusal;
    } cases[] = {
        {"2130706433", "5000", false, onLoopback, R::None},     // 127.0.0.1
        {"2130706438", "5000", false, onLoopback, R::None},     // 127.0.0.6
        {"2147483647", "1024", false, onLoopback, R::None},     // 127.255.255.255
        {"2130706433", "5000", false, elsewhere, R::Loopback},  // not on loopback ourselves
        {"2147483647", "5000", false, elsewhere, R::Loopback},
        {"2130706433", "5000", false, none, R::Loopback},  // no connection at all
        {"2130706433", "5000", false, sixLoopback, R::None},
        {"2130706433", "1023", false, onLoopback, R::LowPort},
        {"2130706433", "1", false, onLoopback, R::LowPort},
        {"2130706433", "0", false, onLoopback, R::NoPort},
        {"2130706433", "00", false, onLoopback, R::NoPort},
        // A passive offer makes us listen, not connect.
        {"2130706433", "0", true, onLoopback, R::None},
        {"2130706433", "0", true, elsewhere, R::None},
        {"2130706433", "65536", false, onLoopback, R::BadPort},
        {"2130706433", "500012", false, onLoopback, R::BadPort},
        {"2130706433", "x", false, onLoopback, R::BadPort},
        {"0", "5000", false, onLoopback, R::ThisNetwork},
        {"16777215", "5000", false, onLoopback, R::ThisNetwork},    // 0.255.255.255
        {"4294967296", "5000", false, onLoopback, R::ThisNetwork},  // wraps to 0
        {"3758096384", "5000", false, onLoopback, R::Multicast},    // 224.0.0.0
        {"4026531839", "5000", false, onLoopback, R::Multicast},    // 239.255.255.255
        {"4294967295", "5000", false, onLoopback, R::Broadcast},
        {"4294967295", "5000", false, elsewhere, R::Broadcast},
        // IPv6: loopback only from a connection on loopback; v4-mapped judged as IPv4.
        {"::1", "5000", false, sixLoopback, R::None},
        {"::1", "5000", false, onLoopback, R::None},
        {"::1", "5000", false, sixElsewhere, R::Loopback},
        {"::1", "5000", false, elsewhere, R::Loopback},
        {"::1", "80", false, sixLoopback, R::LowPort},
        {"::", "5000", false, sixLoopback, R::Unspecified},
        {"ff02::1", "5000", false, sixLoopback, R::Multicast},
        {"fe80::1", "5000", false, sixLoopback, R::LinkLocal},
        {"febf::1", "5000", false, sixLoopback, R::LinkLocal},
        {"::ffff:127.0.0.1", "5000", false, sixLoopback, R::None},
        {"::ffff:127.0.0.1", "5000", false, sixElsewhere, R::Loopback},
        {"::ffff:0.0.0.1", "5000", false, sixLoopback, R::ThisNetwork},
        {"::ffff:224.0.0.1", "5000", false, sixLoopback, R::Multicast},
        {"::ffff:255.255.255.255", "5000", false, sixLoopback, R::Broadcast},
        {"1::2::3", "5000", false, sixLoopback, R::BadAddress},
        {"::1x", "5000", false, sixLoopback, R::BadAddress},
    };
    // Each row calls the function on its own, with no state between rows. A failure prints the
    // address, the port, the token flag and our formatted address so the row can be found.
    for (const auto& c : cases)
        EXPECT_EQ(dccEndpointRefusal(c.address, c.port, c.token, c.ours), c.refusal)
            << c.address << " " << c.port << (c.token ? " token" : "") << " from "
            << formatIpAddress(c.ours);
}

TEST(DccOffers, ReceivedAddressesConvertToTheirDottedForm) {
    const struct {
        const char* text;
        const char* dotted;
    } cases[] = {
        {"3232235777", "192.168.1.1"},     {"2130706433", "127.0.0.1"},
        {"4294967295", "255.255.255.255"}, {"4294967297", "0.0.0.1"},
        {"3232235777x", "192.168.1.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDottedAddress(dccAddressFromText(c.text)), c.dotted) << c.text;
    // Only the plain case of a port is checked here; bad ports are covered by the refusal rows of
    // the test above.
    EXPECT_EQ(dccPortFromText("5000"), 5000);
}

// Every outgoing line ends in CR LF. Requests and rejects carry their CTCP text between 0x01
// bytes, while the chat and send notices have no 0x01 framing and show our address dotted.
TEST(DccCtcp, OurOffersAndRepliesOnTheWire) {
    const IpAddress loopback = IpAddress::fromIPv4(0x7F000001);
    const IpAddress six = *parseIPv6Address("::1");
    EXPECT_EQ(dccChatNotice("bob", loopback), "NOTICE bob :DCC Chat (127.0.0.1)\r\n");
    EXPECT_EQ(dccChatRequest("bob", IpAddress::fromIPv4(0xC0A80101), 15917),
              "PRIVMSG bob :\x01"
              "DCC CHAT chat 3232235777 15917\x01\r\n");
    // An IPv6 address is written as its text. A passive offer sends port 0 followed by its token.
    EXPECT_EQ(dccChatRequest("bob", six, 0, "123"),
              "PRIVMSG bob :\x01"
              "DCC CHAT chat ::1 0 123\x01\r\n");
    EXPECT_EQ(dccSendNotice("bob", "my_file.txt", loopback),
              "NOTICE bob :DCC Send my_file.txt (127.0.0.1)\r\n");
    // The size 5000000000 is above 32 bits and is still written in full.
    EXPECT_EQ(dccSendRequest("bob", "my_file.txt", loopback, 15090, 5000000000),
              "PRIVMSG bob :\x01"
              "DCC SEND my_file.txt 2130706433 15090 5000000000\x01\r\n");
    // A name with a space is wrapped in double quotes so the receiver reads it as one word.
    EXPECT_EQ(dccSendRequest("bob", "my file.txt", six, 15090, 10, "77"),
              "PRIVMSG bob :\x01"
              "DCC SEND \"my file.txt\" ::1 15090 10 77\x01\r\n");
    // Resume requests name file.ext rather than a real file. The second argument is the port text
    // as given, then the position, then the token when the transfer is passive.
    EXPECT_EQ(dccResumeRequest("bob", "0", 1000, "77"),
              "PRIVMSG bob :\x01"
              "DCC RESUME file.ext 0 1000 77\x01\r\n");
    EXPECT_EQ(dccResumeRequest("bob", "5000", 1000),
              "PRIVMSG bob :\x01"
              "DCC RESUME file.ext 5000 1000\x01\r\n");
    // The accept reply echoes the same words as the resume it answers.
    EXPECT_EQ(dccAcceptReply("bob", "5000", 1000),
              "PRIVMSG bob :\x01"
              "DCC ACCEPT file.ext 5000 1000\x01\r\n");
    // Rejects go as NOTICE rather than PRIVMSG, still framed in 0x01, and quote spaced names the
    // way requests do.
    EXPECT_EQ(dccRejectSend("bob", "a.txt"),
              "NOTICE bob :\x01"
              "DCC REJECT SEND a.txt\x01\r\n");
    EXPECT_EQ(dccRejectSend("bob", "my file.txt"),
              "NOTICE bob :\x01"
              "DCC REJECT SEND \"my file.txt\"\x01\r\n");
    // A chat reject always names its argument as chat.
    EXPECT_EQ(dccRejectChat("bob"),
              "NOTICE bob :\x01"
              "DCC REJECT CHAT chat\x01\r\n");
    // A received text is only ever an argument.
    EXPECT_EQ(dccResumeRequest("%s%n", "%d", 1),
              "PRIVMSG %s%n :\x01"
              "DCC RESUME file.ext %d 1\x01\r\n");
    EXPECT_EQ(dccRejectSend("%n", "%s"),
              "NOTICE %n :\x01"
              "DCC REJECT SEND %s\x01\r\n");
}

}  // namespace
}  // namespace quib::test
