/*
 * Works out the address and port a DCC offer carries, and reads the ones a peer sends.
 * ownDccAddress picks our address in order of preference. dccAddressText and the text readers
 * convert between offer text and IpAddress. isPrivateIPv4 and dccOffersPassive decide whether our
 * offers must be passive. effectiveDccPorts and listenOnFreePort open the listening socket that an
 * active offer names. The functions share no state: each reads only its arguments and the
 * IrcServer it is given.
 */
#include "core/dcc/DccAddress.h"

#include <QRandomGenerator>

#include "core/platform/HostLookup.h"
#include "core/platform/Number.h"
#include "core/platform/Socket.h"
#include "core/irc/IrcServer.h"

namespace quib {

std::optional<IpAddress> ownDccAddress(const IrcServer& server) {
    // An address the user set or the server reported wins over anything local; 0 means none is
    // known.
    if (const uint32_t chosen = server.dccAddress(); chosen != 0)
        return IpAddress::fromIPv4(chosen);
    const IpAddress local = server.localIpAddress();
    // Only a native IPv6 address is offered as IPv6; a v4-mapped one falls through and is offered
    // as the IPv4 address inside it.
    if (local.v6 && !local.isV4Mapped()) return local;
    if (const uint32_t four = local.asIPv4().value_or(0); four != 0)
        return IpAddress::fromIPv4(four);
    if (const auto named = resolveIPv4(ownHostName())) return IpAddress::fromIPv4(*named);
    return std::nullopt;
}

std::string dccAddressText(const IpAddress& address) {
    if (address.v6) return formatIpAddress(address);
    return std::to_string(address.ipv4);
}

std::string newDccToken() {
    // bounded's upper end is exclusive, so a token is 1 to 2147483646 and is never empty or "0".
    return std::to_string(QRandomGenerator::global()->bounded(1, 2147483647));
}

bool isPrivateIPv4(uint32_t address) {
    return (address >> 24) == 10 || (address >> 20) == (0xAC100000u >> 20) ||
           (address >> 16) == 0xC0A8u || (address >> 22) == (0x64400000u >> 22);
}

bool isPublicIPv4(uint32_t address) {
    struct Block {
        uint32_t base;
        int bits;
    };
    static constexpr Block kNotReachable[] = {
        {0x00000000, 8},   // "this network"
        {0x0A000000, 8},   // private
        {0x64400000, 10},  // shared address space of carrier NAT
        {0x7F000000, 8},   // loopback
        {0xA9FE0000, 16},  // link-local
        {0xAC100000, 12},  // private
        {0xC0A80000, 16},  // private
        {0xE0000000, 4},   // multicast
        {0xF0000000, 4},   // reserved, broadcast
    };
    for (const Block& block : kNotReachable) {
        // Every block has 4 to 16 bits, so the shift stays below 32. For example, 12 bits gives
        // the mask 0xFFF00000.
        const uint32_t mask = ~uint32_t(0) << (32 - block.bits);
        if ((address & mask) == block.base) return false;
    }
    return true;
}

bool dccOffersPassive(bool userChose, uint32_t chosenAddress, const IpAddress& local) {
    if (userChose) return true;
    const std::optional<uint32_t> four = local.asIPv4();
    // An IPv6 local address, a loopback one or a public IPv4 one keeps offers active, and so does
    // any chosen address.
    return chosenAddress == 0 && four && isPrivateIPv4(*four);
}

uint32_t dccAddressFromText(std::string_view text) {
    return leadingNumberWrapped32(text);
}

std::optional<IpAddress> dccIpFromText(std::string_view text) {
    // IPv4 offer text never holds a ':'. fromIPv4 cannot fail, so only IPv6 text can give nothing.
    if (text.find(':') != std::string_view::npos) return parseIPv6Address(text);
    return IpAddress::fromIPv4(dccAddressFromText(text));
}

std::string dccAddressForDisplay(std::string_view text) {
    const auto address = dccIpFromText(text);
    return address ? formatIpAddress(*address) : std::string("?");
}

std::optional<uint16_t> dccPortFromText(std::string_view text) {
    uint32_t value = 0;
    size_t digits = 0;
    for (char c : text) {
        // Reading stops at the first non-digit, so "5000abc" gives 5000.
        if (c < '0' || c > '9') break;
        // A sixth digit is refused before value could overflow, even with leading zeros: "000001"
        // gives nothing.
        if (++digits > 5) return std::nullopt;
        value = value * 10u + uint32_t(c - '0');
    }
    // "", "0" and "65536" all end here.
    if (value == 0 || value > 65535) return std::nullopt;
    return uint16_t(value);
}

DccPortRange effectiveDccPorts(const IrcServer& server, const DccPortRange& ownRange) {
    const auto [first, last] = server.dccPortRange();
    // An unset range (0, 0), a range below 1024 or a reversed one falls back. reuseAddress always
    // comes from ownRange.
    if (first < 1024 || last < first) return ownRange;
    return {first, last, ownRange.reuseAddress};
}

DccListenResult listenOnFreePort(const DccPortRange& range, bool ipv6) {
    DccListenResult result;
    // port is 32 bits wide, so the loop still ends when last is 65535.
    for (uint32_t port = range.first; port <= range.last; ++port) {
        auto socket =
            std::make_unique<Socket>(ipv6 ? Socket::Family::IPv6 : Socket::Family::IPv4);
        // A socket that cannot be created will not work on any other port either, so the search
        // stops.
        if (!socket->isValid()) {
            result.error = socket->lastError();
            return result;
        }
        if (range.reuseAddress) socket->setReuseAddress(true);
        int error = socket->bindTo(ipv6 ? IpAddress::anyIPv6() : IpAddress::fromIPv4(0),
                                   uint16_t(port));
        if (error == 0) error = socket->listen(1);
        if (error == 0) {
            result.socket = std::move(socket);
            result.port = uint16_t(port);
            result.error = 0;
            return result;
        }
        result.error = error;
        // The error stays in result, so a range with every port taken reports AddrInUse with a
        // null socket.
        if (error != WsaError::AddrInUse) return result;
    }
    return result;
}

}  // namespace quib
