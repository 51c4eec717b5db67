#pragma once
// Addresses and listening ports of DCC offers, shared by chat and file transfer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/IpAddress.h"

namespace quib {

class IrcServer;
class Socket;

// The address an offer carries: the one the user set or the server's view of us gave
// (IrcServer::dccAddress), else the local address of the server connection, IPv4 or IPv6 (the
// host name of a Linux machine usually resolves to 127.0.1.1, which no peer can reach), else
// the first IPv4 address of the host name.  Nothing when none is known.
std::optional<IpAddress> ownDccAddress(const IrcServer& server);
// How an offer writes an address: IPv4 as an unsigned decimal number, IPv6 as its text.
std::string dccAddressText(const IpAddress& address);
// A random token for a passive offer (decimal digits).
std::string newDccToken();

// An address a peer on the internet can reach: not 0/8, loopback, private (RFC 1918), shared
// (100.64/10), link-local, multicast, reserved or broadcast.  Documentation ranges count as
// public here.
bool isPublicIPv4(uint32_t address);
// A private (RFC 1918) or carrier-NAT (100.64/10) address: behind a router, out of reach.
bool isPrivateIPv4(uint32_t address);
// Whether our offers are passive: the user chose so, or the only address we have is a private
// one and nothing better is known (chosenAddress: IrcServer::dccAddress, 0 when none; local:
// the server connection's own address).  Loopback and public addresses are reachable as they are.
bool dccOffersPassive(bool userChose, uint32_t chosenAddress, const IpAddress& local);

// A received address: unsigned decimal text, read as a number wrapping modulo 2^32 (leading
// digits; none gives 0).
uint32_t dccAddressFromText(std::string_view text);
// Either kind: text with a ':' is an IPv6 address (nothing when it is not a valid one), any
// other text an IPv4 number as above.
std::optional<IpAddress> dccIpFromText(std::string_view text);
// For the windows: dotted IPv4 or IPv6 text ("?" for an unreadable IPv6 text).
std::string dccAddressForDisplay(std::string_view text);
// A received port: decimal text; nothing when it is not 1..65535.
std::optional<uint16_t> dccPortFromText(std::string_view text);

// Where an offer listens.  Chat: 15917 and up (a second listening socket cannot share a port
// on Linux, even with address reuse); files: 15090 to 15990.
struct DccPortRange {
    uint16_t first;
    uint16_t last;
    bool reuseAddress;
};
constexpr DccPortRange kChatPorts{15917, 15990, true};
constexpr DccPortRange kFilePorts{15090, 15990, false};

// The user's range (IrcServer::dccPortRange) when it is one a listener may use (1024 to
// 65535, first not after last), else the program's own range for that kind of offer.
DccPortRange effectiveDccPorts(const IrcServer& server, const DccPortRange& ownRange);

struct DccListenResult {
    std::unique_ptr<Socket> socket;  // listening (backlog 1) on all addresses; null on failure
    uint16_t port = 0;
    int error = 0;  // the Windows socket error of the failure
};
// Binds the first free port of the range, trying each once; a port that is taken moves on to
// the next, any other bind error ends the search.  ipv6: on :: (IPv6 and IPv4 peers alike),
// for offers that carry an IPv6 address.
DccListenResult listenOnFreePort(const DccPortRange& range, bool ipv6 = false);

}  // namespace quib
