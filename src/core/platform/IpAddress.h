#pragma once
// An IPv4 or IPv6 address.  IPv4 is kept as a 32-bit number in host byte order (first octet
// most significant), as everywhere else in the program; IPv6 as its 16 bytes in network order.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quib {

struct IpAddress {
    bool v6 = false;
    uint32_t ipv4 = 0;               // when !v6
    std::array<uint8_t, 16> ipv6{};  // when v6

    static IpAddress fromIPv4(uint32_t address) { return IpAddress{false, address, {}}; }
    static IpAddress fromIPv6(const std::array<uint8_t, 16>& bytes) {
        return IpAddress{true, 0, bytes};
    }
    static IpAddress anyIPv6() { return fromIPv6({}); }

    // An IPv6 ::ffff:a.b.c.d address stands for the IPv4 address a.b.c.d.
    bool isV4Mapped() const;
    // The IPv4 address this is or stands for (v4-mapped); nothing for other IPv6 addresses.
    std::optional<uint32_t> asIPv4() const;
    bool isLoopback() const;  // 127.0.0.0/8 or ::1 (also v4-mapped)

    bool operator==(const IpAddress& other) const = default;
};

// "a.b.c.d" or the shortest IPv6 text ("2001:db8::5").
std::string formatIpAddress(const IpAddress& address);
// An IPv6 address in text ("::1", "2001:db8::5", "::ffff:1.2.3.4"); nothing when the text is
// not one.
std::optional<IpAddress> parseIPv6Address(std::string_view text);

}  // namespace quib
