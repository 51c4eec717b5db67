/*
 * Queries and text forms for IpAddress values. A v4-mapped IPv6 address is treated as the IPv4
 * address it carries, both for reading it back and for loopback checks. Text goes to and from IPv6
 * through inet_ntop and inet_pton.
 */
#include "core/platform/IpAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace quib {

bool IpAddress::isV4Mapped() const {
    if (!v6) return false;
    // A mapped address has ten zero bytes followed by 0xFF 0xFF.
    for (size_t i = 0; i < 10; ++i)
        if (ipv6[i] != 0) return false;
    return ipv6[10] == 0xFF && ipv6[11] == 0xFF;
}

std::optional<uint32_t> IpAddress::asIPv4() const {
    if (!v6) return ipv4;
    if (!isV4Mapped()) return std::nullopt;
    return uint32_t(ipv6[12]) << 24 | uint32_t(ipv6[13]) << 16 | uint32_t(ipv6[14]) << 8 |
           uint32_t(ipv6[15]);
}

bool IpAddress::isLoopback() const {
    // Plain IPv4 and v4-mapped addresses count as loopback when the top octet is 127; the ::1
    // comparison is reached only by other IPv6 addresses.
    if (const auto four = asIPv4()) return (*four >> 24) == 127;
    std::array<uint8_t, 16> loopback{};
    loopback[15] = 1;
    return ipv6 == loopback;
}

std::string formatIpAddress(const IpAddress& address) {
    if (!address.v6) {
        const uint32_t a = address.ipv4;
        return std::to_string((a >> 24) & 0xFF) + '.' + std::to_string((a >> 16) & 0xFF) + '.' +
               std::to_string((a >> 8) & 0xFF) + '.' + std::to_string(a & 0xFF);
    }
    char text[INET6_ADDRSTRLEN] = {};
    in6_addr raw{};
    std::memcpy(&raw, address.ipv6.data(), 16);
    // An empty string is returned if inet_ntop fails.
    if (!::inet_ntop(AF_INET6, &raw, text, sizeof text)) return {};
    return text;
}

std::optional<IpAddress> parseIPv6Address(std::string_view text) {
    // The longest IPv6 text (with an embedded IPv4 part) has 45 characters.
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
    // The copy gives inet_pton a NUL-terminated string.
    const std::string copy(text);
    if (copy.find('\0') != std::string::npos) return std::nullopt;
    in6_addr raw{};
    if (::inet_pton(AF_INET6, copy.c_str(), &raw) != 1) return std::nullopt;
    std::array<uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), &raw, 16);
    return IpAddress::fromIPv6(bytes);
}

}  // namespace quib
