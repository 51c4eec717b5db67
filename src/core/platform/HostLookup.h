#pragma once
// Host names and IPv4 addresses.  Addresses are 32-bit numbers in host byte order, first octet
// most significant.
#include <cstdint>
#include <optional>
#include <string>

namespace quib {

// The machine's own host name ("" when it cannot be read).
std::string ownHostName();
// First IPv4 address of a name (a blocking lookup), or nothing.
std::optional<uint32_t> resolveIPv4(const std::string& name);
// A dotted address "a.b.c.d" (inet_addr rules), or nothing when the text is not one.
std::optional<uint32_t> parseDottedAddress(const std::string& text);
// "a.b.c.d".
std::string formatDottedAddress(uint32_t address);

}  // namespace quib
