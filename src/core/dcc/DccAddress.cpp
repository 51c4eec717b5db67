#include "core/dcc/DccAddress.h"

#include "core/platform/HostLookup.h"
#include "core/platform/Number.h"
#include "core/platform/Socket.h"
#include "core/irc/IrcServer.h"

namespace quib {

std::optional<uint32_t> ownDccAddress(const IrcServer& server) {
    if (const uint32_t chosen = server.dccAddress(); chosen != 0) return chosen;
    if (const uint32_t local = server.localAddress(); local != 0) return local;
    return resolveIPv4(ownHostName());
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
        const uint32_t mask = ~uint32_t(0) << (32 - block.bits);
        if ((address & mask) == block.base) return false;
    }
    return true;
}

uint32_t dccAddressFromText(std::string_view text) {
    return leadingNumberWrapped32(text);
}

std::optional<uint16_t> dccPortFromText(std::string_view text) {
    uint32_t value = 0;
    size_t digits = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        if (++digits > 5) return std::nullopt;
        value = value * 10u + uint32_t(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    return uint16_t(value);
}

DccPortRange effectiveDccPorts(const IrcServer& server, const DccPortRange& ownRange) {
    const auto [first, last] = server.dccPortRange();
    if (first < 1024 || last < first) return ownRange;
    return {first, last, ownRange.reuseAddress};
}

DccListenResult listenOnFreePort(const DccPortRange& range) {
    DccListenResult result;
    for (uint32_t port = range.first; port <= range.last; ++port) {
        auto socket = std::make_unique<Socket>();
        if (!socket->isValid()) {
            result.error = socket->lastError();
            return result;
        }
        if (range.reuseAddress) socket->setReuseAddress(true);
        int error = socket->bindTo(0, uint16_t(port));
        if (error == 0) error = socket->listen(1);
        if (error == 0) {
            result.socket = std::move(socket);
            result.port = uint16_t(port);
            result.error = 0;
            return result;
        }
        result.error = error;
        if (error != WsaError::AddrInUse) return result;
    }
    return result;
}

}  // namespace quib
