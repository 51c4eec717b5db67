#pragma once
// Host names and IPv4 addresses.  Addresses are 32-bit numbers in host byte order, first octet
// most significant.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/IpAddress.h"

namespace quib {

// The machine's own host name ("" when it cannot be read).
std::string ownHostName();
// First IPv4 address of a name (a blocking lookup), or nothing.
std::optional<uint32_t> resolveIPv4(const std::string& name);
// An address written out: dotted IPv4 (the inet_addr forms), IPv6, or IPv6 in brackets
// ("[::1]"); nothing for a name or anything else.
std::optional<IpAddress> parseAddressLiteral(std::string_view text);
// Every address of a name, IPv6 and IPv4, in the order the resolver gives them (its preference
// of families included), each once; empty when none (a blocking lookup).
std::vector<IpAddress> resolveAllAddresses(const std::string& name);
// A blocking lookup of every address of a name: resolveAllAddresses, or a stand-in (tests use a
// slow one, or one with addresses of their choice).
using AddressLookup = std::function<std::vector<IpAddress>(const std::string& name)>;
// Runs `lookup` on a thread of its own: `done` runs later on the window thread with its result,
// unless `alive` has expired by then (a cancelled lookup's answer is dropped).
void lookUpLater(const std::string& name, AddressLookup lookup, std::weak_ptr<void> alive,
                 std::function<void(std::vector<IpAddress>)> done);
// The address to reach a host at: an address in text (dotted IPv4 or IPv6), else the name's
// first IPv4 address, else its first IPv6 address (a blocking lookup); nothing when none.
std::optional<IpAddress> resolveHostAddress(const std::string& host);
// A dotted address "a.b.c.d" (inet_addr rules), or nothing when the text is not one.
std::optional<uint32_t> parseDottedAddress(const std::string& text);
// "a.b.c.d".
std::string formatDottedAddress(uint32_t address);

}  // namespace quib
